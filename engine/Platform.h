// What the product reaches through the operating system, behind small interfaces that tests can
// replace: where the data folders are, and how a notice reaches the user without ever blocking.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <vector>

namespace juce { class Component; }

namespace tizzo::platform
{

//==============================================================================
// Data folders

// The two product folders. Everything the product keeps on disk lies below one of them: the
// per-user folder holds the user's own presets, the machine-wide folder holds what the installer
// put there ("appdata/sounds" for the instrument archives, "Factory Presets" for the factory tree).
struct DataFolders
{
    juce::File userDataFolder;   // written by the product; created on demand
    juce::File sharedDataFolder; // never written by the product

    // Where the machine-wide data goes, which messages about missing data name: the same folder as
    // sharedDataFolder, but for a maker folder that does not exist yet, where sharedDataFolder is the
    // maker folder and this the product folder in it, the one looked in once the maker folder
    // exists. Empty: sharedDataFolder.
    juce::File sharedInstallFolder {};
};

// Everything the folder mapping depends on, so that it can be checked for every platform on any one.
struct DataFolderInputs
{
    juce::String makerName { "Qvorholm" };
    juce::String productName { "Tizzo" };

    // Values of TIZZO_USER_DATA_DIR and TIZZO_SHARED_DATA_DIR; empty when unset. A non-empty value
    // names the product folder itself (no maker or product part is appended), so an install without
    // root rights can put the machine-wide data anywhere.
    juce::String userOverride;
    juce::String sharedOverride;

    // The framework's per-user and machine-wide application-data locations.
    juce::File userApplicationData;
    juce::File commonApplicationData;

    // On macOS both locations are Library folders and the data sits in "Application Support" below.
    bool useApplicationSupport = false;
};

inline constexpr const char* userDataDirVariable = "TIZZO_USER_DATA_DIR";
inline constexpr const char* sharedDataDirVariable = "TIZZO_SHARED_DATA_DIR";

// Maps the inputs to the two product folders. Without overrides: per-user = user location
// [/ "Application Support"] / maker / product; machine-wide = common location [/ "Application
// Support"] / maker, then / product only when the maker folder exists (a missing install thus shows
// as the missing maker folder), while the install folder is always maker / product. Touches nothing
// on disk except the existence test of the maker folder.
DataFolders resolveDataFolders (const DataFolderInputs& inputs);

// The inputs of this machine and process: the environment variables and the framework's locations.
DataFolderInputs getSystemDataFolderInputs (const juce::String& productName);

// resolveDataFolders (getSystemDataFolderInputs (productName)).
DataFolders getDataFolders (const juce::String& productName);

//==============================================================================
// Whole-file reads and safe writes

// Why readWholeFile failed; tests and logs tell the cases apart, callers mostly just see "no data".
enum class ReadResult
{
    ok,
    missing,      // no entry at the path (or the path is empty)
    notRegular,   // a folder, pipe, socket or device: never opened for reading
    tooLarge,     // larger than the caller's cap; nothing read
    failed        // could not be opened or read, or the size changed while reading
};

// Reads a whole regular file into `out` (replacing its content). Only regular files are opened, and
// opening never blocks (a FIFO that appears between the check and the open is refused as well). A
// file larger than maxBytes is refused before any of it is read. On failure `out` is left empty.
ReadResult readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out);

// Reads at most `count` bytes from the start of a regular file, with the same checks as
// readWholeFile; `fileSize` receives the size of the whole file. Used where a decision needs only a
// file's size and its first bytes (scanning a folder of presets must not read every file whole).
ReadResult readFileHead (const juce::File& file, size_t count, juce::int64 maxBytes,
                         juce::MemoryBlock& head, juce::int64& fileSize);

enum class WriteMode
{
    replace,   // the target is replaced if it exists
    createNew  // nothing that exists at the target is ever replaced
};

enum class WriteResult
{
    ok,
    exists,          // createNew only: something already held the name; nothing was written
    writeProtected,  // the file to replace (replace only), or the folder to write in, is protected
                     // against writing; nothing was written
    failed           // nothing changed at the target
};

// Writes `size` bytes to a temporary file in the target's folder, checks the write (including the
// flush to disk), then moves it to the target in one step. Either the target holds the new bytes
// afterwards or it is exactly as it was; the temporary file never survives a failure. The
// temporary file's name starts with "." and ends in ".tmp", so folder scans by extension never
// list it.
//
// Replacing keeps what the user set on the old file: its permission bits go to the new one, and a
// target that is a symbolic link stays a link: the file it points to is the one replaced. A file
// whose owner may not write it (its owner-write bit clear) was protected by the user and is never
// replaced (`writeProtected`), whoever runs the program: the rename over it asks only the folder,
// and root may write any file. Nothing is written into a folder that is protected in the same way,
// that this process may not write in, or that lies on a read-only volume (`writeProtected` too).
// Creating a new file is exclusive to the last moment: when a file of that name (or, on a
// case-insensitive volume, of that name in another letter case) appears while the bytes are
// written, the result is `exists` and that file is left alone.
WriteResult writeFileAtomically (const juce::File& target, const void* data, size_t size, WriteMode mode);

// writeFileAtomically with WriteMode::replace; true when the target holds the new bytes.
bool writeFileAtomically (const juce::File& target, const void* data, size_t size);

//==============================================================================
// Alerts

// Tells the user something went wrong without ever waiting for them: hosts scan plug-ins headless
// and some build steps construct the processor, so a modal box could hang them. Thread-safe.
class AlertNotifier
{
public:
    virtual ~AlertNotifier() = default;

    // A message that belongs to no window (the processor's start-up, a host's thread).
    void notify (const juce::String& title, const juce::String& message) { notify (title, message, nullptr); }

    // A message about what the user did in `window` (a save from the plug-in's window): shown over
    // that window and inside it. A window is given on the message thread only; null is no window.
    virtual void notify (const juce::String& title, const juce::String& message, juce::Component* window) = 0;
};

// What the message of a save to `target` that failed adds when the write was refused as
// write-protected (with its leading space), naming the file or the folder that is protected, and
// nothing otherwise: every way of saving says it in the same words.
juce::String writeProtectedNote (const juce::File& target, bool writeProtected);

// The real notifier. The message arrives later, on the message thread: over its window, as a sheet
// inside it (see WindowMessage) when it has one that still exists then; otherwise an asynchronous
// message box on its own when a window system is up (a message manager exists and a display can be
// had), or else one line "title: message" on standard error.
class SystemAlertNotifier final : public AlertNotifier
{
public:
    // Seams for tests; any member left empty takes the real behaviour.
    struct Hooks
    {
        std::function<bool()> hasWindowSystem;
        // Runs on the message thread; returns false when no box could be shown after all (no
        // display), in which case the line goes to the error stream instead.
        std::function<bool (const juce::String& title, const juce::String& message)> showBox;
        std::ostream* errorStream = nullptr;
    };

    SystemAlertNotifier();
    explicit SystemAlertNotifier (Hooks hooks);

    using AlertNotifier::notify;
    void notify (const juce::String& title, const juce::String& message, juce::Component* window) override;

private:
    void writeLine (const juce::String& title, const juce::String& message);

    Hooks hooks;
    std::mutex streamMutex;
};

// The notifier tests hand in: keeps every call, shows nothing.
class RecordingAlertNotifier final : public AlertNotifier
{
public:
    struct Alert
    {
        juce::String title;
        juce::String message;
        const juce::Component* window = nullptr;   // which window it was for; compared, never used
    };

    using AlertNotifier::notify;
    void notify (const juce::String& title, const juce::String& message, juce::Component* window) override;
    std::vector<Alert> getAlerts() const;

private:
    mutable std::mutex mutex;
    std::vector<Alert> alerts;
};

// The process's notifier: a SystemAlertNotifier unless a test installed another (pass nullptr to
// go back). The installed notifier must outlive its installation.
AlertNotifier& getAlertNotifier();
void setAlertNotifier (AlertNotifier* notifier);


//==============================================================================
// File dialogs

// What a file dialog asks for. Only files can be chosen.
struct FileDialogRequest
{
    enum class Mode { open, save };

    Mode mode = Mode::open;
    juce::String title;
    juce::String wildcard;              // e.g. "*.tizzopreset"
    bool warnAboutOverwriting = false;  // save mode: the dialog asks before an existing file is chosen
};

// A yes-or-no question that follows a file dialog's answer (whether to replace a file).
struct FileDialogQuestion
{
    juce::String title;
    juce::String message;
    juce::String yesText;
    juce::String noText;
};

// One asynchronous file dialog at a time. The answer arrives later on the message thread, never
// from inside open(). Destroying the object closes a dialog that is still open, and its callback is
// then never called: the owner of a window holds the dialog as a member, so a closed window is
// never called back.
class FileDialog
{
public:
    // The chosen file, or juce::File() when the user cancelled.
    using Callback = std::function<void (const juce::File& chosen)>;
    // True for the question's yes; false for no, and when the question was closed unanswered.
    using AnswerCallback = std::function<void (bool yes)>;

    virtual ~FileDialog() = default;

    // False, and the callback is dropped, while a dialog of this object is still open.
    virtual bool open (const FileDialogRequest& request, Callback callback) = 0;

    // Puts a question to the user, asynchronously like open() and under the same rules: it counts
    // as an open dialog until answered, and it is closed unanswered with this object.
    virtual bool ask (const FileDialogQuestion& question, AnswerCallback callback) = 0;

    virtual bool isOpen() const = 0;
};

// The file a save dialog's answer stands for. Dialogs that do not add the file type's extension
// (the framework's own on Linux) return the bare name the user typed; the extension of the
// request's wildcard ("*.tizzoslot") is then appended: "groove" -> "groove.tizzoslot",
// "take.2" -> "take.2.tizzoslot". A name that already ends in the extension (in any case) is kept.
juce::File withSaveExtension (const juce::File& chosen, const juce::String& wildcard);

// The question asked before a file that the save dialog did not show the user is replaced.
FileDialogQuestion replaceQuestion (const juce::File& existing);

// Runs a save dialog and hands `callback` the file to write: the answer with the file type's
// extension added where it lacked it. Where adding it names something that exists, which the
// dialog's own overwrite check never saw, the user is asked first; no (or closing the question)
// is a cancel. Cancels are reported as juce::File(), like the dialog's own.
bool openSaveDialog (FileDialog& dialog, const FileDialogRequest& request, FileDialog::Callback callback);

// The framework's native file dialog, launched asynchronously. Message thread only.
class SystemFileDialog final : public FileDialog
{
public:
    SystemFileDialog();
    ~SystemFileDialog() override;

    bool open (const FileDialogRequest& request, Callback callback) override;
    bool ask (const FileDialogQuestion& question, AnswerCallback callback) override;
    bool isOpen() const override { return pending; }

private:
    struct Chooser;
    std::unique_ptr<Chooser> chooser;
    bool pending = false;
};

// The dialog tests hand in: records the requests and answers when the test says so.
class ScriptedFileDialog final : public FileDialog
{
public:
    bool open (const FileDialogRequest& request, Callback callback) override;
    bool ask (const FileDialogQuestion& question, AnswerCallback callback) override;
    bool isOpen() const override { return pendingCallback || pendingAnswer; }

    // Answers the open dialog with this file (juce::File() cancels). False when none is open.
    bool answer (const juce::File& chosen);
    bool cancel() { return answer (juce::File()); }

    // Answers the open question. False when none is open.
    bool answerQuestion (bool yes);
    bool isAsking() const { return static_cast<bool> (pendingAnswer); }

    std::vector<FileDialogRequest> requests;
    std::vector<FileDialogQuestion> questions;

private:
    Callback pendingCallback;
    AnswerCallback pendingAnswer;
};

} // namespace tizzo::platform
