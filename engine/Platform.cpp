#include "Platform.h"

#include "WindowMessage.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>

#if JUCE_MAC || JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
 #define TIZZO_POSIX_FILES 1
#else
 #define TIZZO_POSIX_FILES 0
#endif

namespace tizzo::platform
{

//==============================================================================
DataFolders resolveDataFolders (const DataFolderInputs& inputs)
{
    auto base = [&inputs] (const juce::File& location)
    {
        return inputs.useApplicationSupport ? location.getChildFile ("Application Support") : location;
    };

    DataFolders folders;

    if (inputs.userOverride.isNotEmpty())
        folders.userDataFolder = juce::File::getCurrentWorkingDirectory().getChildFile (inputs.userOverride);
    else
        folders.userDataFolder = base (inputs.userApplicationData).getChildFile (inputs.makerName)
                                                                  .getChildFile (inputs.productName);

    if (inputs.sharedOverride.isNotEmpty())
    {
        folders.sharedDataFolder = juce::File::getCurrentWorkingDirectory().getChildFile (inputs.sharedOverride);
        folders.sharedInstallFolder = folders.sharedDataFolder;
    }
    else
    {
        const auto maker = base (inputs.commonApplicationData).getChildFile (inputs.makerName);
        folders.sharedInstallFolder = maker.getChildFile (inputs.productName);
        folders.sharedDataFolder = maker.exists() ? folders.sharedInstallFolder : maker;
    }

    return folders;
}

DataFolderInputs getSystemDataFolderInputs (const juce::String& productName)
{
    DataFolderInputs inputs;
    inputs.productName = productName;

    if (const char* value = std::getenv (userDataDirVariable))
        inputs.userOverride = juce::String::fromUTF8 (value);

    if (const char* value = std::getenv (sharedDataDirVariable))
        inputs.sharedOverride = juce::String::fromUTF8 (value);

    inputs.userApplicationData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    inputs.commonApplicationData = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
   #if JUCE_MAC
    inputs.useApplicationSupport = true;
   #endif
    return inputs;
}

DataFolders getDataFolders (const juce::String& productName)
{
    return resolveDataFolders (getSystemDataFolderInputs (productName));
}

//==============================================================================
#if TIZZO_POSIX_FILES
namespace
{
    // Closes the descriptor on every way out.
    struct FileDescriptor
    {
        explicit FileDescriptor (int d) noexcept : fd (d) {}
        ~FileDescriptor() { if (fd >= 0) ::close (fd); }
        FileDescriptor (const FileDescriptor&) = delete;
        FileDescriptor& operator= (const FileDescriptor&) = delete;
        int fd;
    };

    // stat() first so that devices and pipes are never opened (opening a FIFO for reading blocks
    // until a writer comes, and opening some devices has side effects); then open without blocking
    // and check again on the descriptor, since the entry may have been replaced in between.
    ReadResult openRegular (const juce::File& file, juce::int64 maxBytes, FileDescriptor& out, juce::int64& size)
    {
        const auto path = file.getFullPathName();

        if (path.isEmpty())
            return ReadResult::missing;

        struct stat info {};

        if (::stat (path.toRawUTF8(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::failed;

        if (! S_ISREG (info.st_mode))
            return ReadResult::notRegular;

        if ((juce::int64) info.st_size > maxBytes)
            return ReadResult::tooLarge;

        int flags = O_RDONLY | O_NONBLOCK;
       #ifdef O_CLOEXEC
        flags |= O_CLOEXEC;
       #endif
       #ifdef O_NOCTTY
        flags |= O_NOCTTY;
       #endif

        out.fd = ::open (path.toRawUTF8(), flags);

        if (out.fd < 0)
            return errno == ENOENT ? ReadResult::missing : ReadResult::failed;

        if (::fstat (out.fd, &info) != 0)
            return ReadResult::failed;

        if (! S_ISREG (info.st_mode))
            return ReadResult::notRegular;

        if ((juce::int64) info.st_size > maxBytes || info.st_size < 0)
            return ReadResult::tooLarge;

        size = (juce::int64) info.st_size;
        return ReadResult::ok;
    }

    // Reads up to `count` bytes; fewer only at the end of the file.
    bool readFully (int fd, char* dest, size_t count, size_t& got)
    {
        got = 0;

        while (got < count)
        {
            const auto n = ::read (fd, dest + got, count - got);

            if (n < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            if (n == 0)
                break;

            got += (size_t) n;
        }

        return true;
    }
}

ReadResult readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out)
{
    out.reset();
    FileDescriptor fd (-1);
    juce::int64 size = 0;

    if (const auto r = openRegular (file, maxBytes, fd, size); r != ReadResult::ok)
        return r;

    juce::MemoryBlock data;

    if (size > 0)
        data.setSize ((size_t) size, false);

    size_t got = 0;

    if (! readFully (fd.fd, static_cast<char*> (data.getData()), (size_t) size, got) || (juce::int64) got != size)
        return ReadResult::failed;

    // A file that grew while it was read is refused like one that shrank: the bytes are not the
    // file's whole content.
    char extra = 0;
    size_t more = 0;

    if (! readFully (fd.fd, &extra, 1, more) || more != 0)
        return ReadResult::failed;

    out.swapWith (data);
    return ReadResult::ok;
}

ReadResult readFileHead (const juce::File& file, size_t count, juce::int64 maxBytes,
                         juce::MemoryBlock& head, juce::int64& fileSize)
{
    head.reset();
    fileSize = 0;
    FileDescriptor fd (-1);
    juce::int64 size = 0;

    if (const auto r = openRegular (file, maxBytes, fd, size); r != ReadResult::ok)
        return r;

    const auto wanted = (size_t) juce::jmin ((juce::int64) count, size);
    juce::MemoryBlock data;

    if (wanted > 0)
        data.setSize (wanted, false);

    size_t got = 0;

    if (! readFully (fd.fd, static_cast<char*> (data.getData()), wanted, got) || got != wanted)
        return ReadResult::failed;

    head.swapWith (data);
    fileSize = size;
    return ReadResult::ok;
}

#else // Other platforms: the framework's checks. Pipes and devices are not a concern there.

ReadResult readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out)
{
    out.reset();

    if (file.getFullPathName().isEmpty() || ! file.exists())
        return ReadResult::missing;

    if (! file.existsAsFile())
        return ReadResult::notRegular;

    const auto size = file.getSize();

    if (size > maxBytes || size > std::numeric_limits<int>::max())
        return ReadResult::tooLarge;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return ReadResult::failed;

    juce::MemoryBlock data;

    if (size > 0)
        data.setSize ((size_t) size, false);

    if (in.read (data.getData(), (int) size) != (int) size || ! in.isExhausted())
        return ReadResult::failed;

    out.swapWith (data);
    return ReadResult::ok;
}

ReadResult readFileHead (const juce::File& file, size_t count, juce::int64 maxBytes,
                         juce::MemoryBlock& head, juce::int64& fileSize)
{
    head.reset();
    fileSize = 0;

    if (file.getFullPathName().isEmpty() || ! file.exists())
        return ReadResult::missing;

    if (! file.existsAsFile())
        return ReadResult::notRegular;

    const auto size = file.getSize();

    if (size > maxBytes)
        return ReadResult::tooLarge;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return ReadResult::failed;

    const auto wanted = (int) juce::jmin ((juce::int64) count, size);
    juce::MemoryBlock data;

    if (wanted > 0)
        data.setSize ((size_t) wanted, false);

    if (in.read (data.getData(), wanted) != wanted)
        return ReadResult::failed;

    head.swapWith (data);
    fileSize = size;
    return ReadResult::ok;
}
#endif

namespace
{
   #if TIZZO_POSIX_FILES
    // The file a save to `target` must write: the target itself, or, when it is a symbolic link,
    // the file the chain of links ends at (which need not exist yet). Replacing the link would cut
    // the user's file loose from the name they saved to. False for a chain that does not end.
    bool resolveSymbolicLinks (juce::File& target)
    {
        for (int depth = 0; depth < 40; ++depth)
        {
            const auto path = target.getFullPathName();
            struct stat info {};

            if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return true;

            char buffer[4096];
            const auto n = ::readlink (path.toRawUTF8(), buffer, sizeof (buffer));

            if (n <= 0 || (size_t) n >= sizeof (buffer))
                return false;

            const auto linked = juce::String::fromUTF8 (buffer, (int) n);

            // Relative links count from the link's folder; not getChildFile, which would take a
            // leading "~" for the home folder.
            target = linked.startsWithChar ('/') ? juce::File (linked)
                                                 : juce::File (target.getParentDirectory().getFullPathName() + "/" + linked);
        }

        return false;
    }

    bool entryExists (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
    }

    // Judged by the mode bits alone, not by access(): root may write any file, but a file its owner
    // cannot write is one the user protected.
    bool isWriteProtected (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
               && (info.st_mode & S_IWUSR) == 0;
    }

    // A folder its owner may not write was protected by the user, as a file is, whoever runs the
    // program; so is one this process may not write in (someone else's) and every folder of a
    // read-only volume.
    bool isFolderWriteProtected (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();
        struct stat info {};

        if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return false;

        if ((info.st_mode & S_IWUSR) == 0)
            return true;

        return ::faccessat (AT_FDCWD, path.toRawUTF8(), W_OK, AT_EACCESS) != 0
               && (errno == EACCES || errno == EPERM || errno == EROFS);
    }

    // Moves the finished temporary file to a name nobody holds; never replaces anything. On a
    // case-insensitive volume a name differing only in letter case counts as held.
    WriteResult publishExclusively (const juce::File& temp, const juce::File& target)
    {
        const auto from = temp.getFullPathName();
        const auto to = target.getFullPathName();

       #if JUCE_LINUX && defined (RENAME_NOREPLACE)
        if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
            return WriteResult::ok;

        if (errno == EEXIST)
            return WriteResult::exists;
       #elif JUCE_MAC
        if (::renamex_np (from.toRawUTF8(), to.toRawUTF8(), RENAME_EXCL) == 0)
            return WriteResult::ok;

        if (errno == EEXIST)
            return WriteResult::exists;
       #endif

        // File systems without an exclusive rename: a hard link is created exclusively as well.
        if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
        {
            ::unlink (from.toRawUTF8());
            return WriteResult::ok;
        }

        return errno == EEXIST ? WriteResult::exists : WriteResult::failed;
    }
   #else
    bool resolveSymbolicLinks (juce::File&) { return true; }
    bool entryExists (const juce::File& file) { return file.exists(); }
    bool isWriteProtected (const juce::File& file) { return file.existsAsFile() && ! file.hasWriteAccess(); }
    bool isFolderWriteProtected (const juce::File& folder) { return folder.isDirectory() && ! folder.hasWriteAccess(); }

    WriteResult publishExclusively (const juce::File& temp, const juce::File& target)
    {
        if (target.exists())
            return WriteResult::exists;

        return temp.moveFileTo (target) ? WriteResult::ok : WriteResult::failed;
    }
   #endif

    // Writes the bytes to a fresh temporary file beside `target`, flushed to disk and checked.
    // Returns the temporary file, or juce::File() when the write failed (nothing left behind).
    juce::File writeTemporaryFile (const juce::File& target, const void* data, size_t size)
    {
        const auto folder = target.getParentDirectory();

        // A name of our own rather than one derived from the target: short, and free of anything a
        // path parser could read as a home folder or a parent.
        // (juce::Random seeds itself from an unguarded static, so it is not used from here: several
        // threads may save at once.)
        static std::atomic<juce::uint64> counter { 0 };
        std::random_device entropy;
        juce::File temp;

        do
        {
            const auto bits = ((juce::uint64) entropy() << 32) ^ (juce::uint64) entropy() ^ (counter++ << 16);
            temp = folder.getChildFile (".tizzo-" + juce::String::toHexString ((juce::int64) bits) + ".tmp");
        }
        while (temp.exists());

        bool ok = false;

        {
            juce::FileOutputStream out (temp, 8192);

            if (out.openedOk())
            {
                // FileOutputStream appends to an existing file; the name was free a moment ago, but
                // make sure nothing that appeared since ends up in front of our bytes.
                ok = out.setPosition (0) && out.truncate().wasOk()
                     && (size == 0 || out.write (data, size));
                out.flush(); // also syncs to disk, so the rename never exposes unwritten data
                ok = ok && out.getStatus().wasOk();
            }
        }

        ok = ok && temp.getSize() == (juce::int64) size;

        if (! ok)
        {
            temp.deleteFile();
            return {};
        }

        return temp;
    }
}

WriteResult writeFileAtomically (const juce::File& requestedTarget, const void* data, size_t size, WriteMode mode)
{
    auto target = requestedTarget;

    if (target.getFileName().isEmpty())
        return WriteResult::failed;

    if (mode == WriteMode::createNew)
    {
        // Anything at the name, a dangling link included, is someone else's.
        if (entryExists (target))
            return WriteResult::exists;
    }
    else if (! resolveSymbolicLinks (target))
    {
        return WriteResult::failed;
    }

    if (target.getFileName().isEmpty() || ! target.getParentDirectory().isDirectory() || target.isDirectory())
        return WriteResult::failed;

    if (mode == WriteMode::replace && isWriteProtected (target))
        return WriteResult::writeProtected;

    if (isFolderWriteProtected (target.getParentDirectory()))
        return WriteResult::writeProtected;

    const auto temp = writeTemporaryFile (target, data, size);

    if (temp == juce::File())
        return WriteResult::failed;

    WriteResult result = WriteResult::failed;

    if (mode == WriteMode::createNew)
    {
        result = publishExclusively (temp, target);
    }
    else
    {
        bool ok = true;

       #if TIZZO_POSIX_FILES
        // The new file keeps the permission bits the user gave the old one (a private 0600 file
        // stays private); a new name gets the usual ones.
        struct stat old {};

        if (::stat (target.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG (old.st_mode))
            ok = ::chmod (temp.getFullPathName().toRawUTF8(), old.st_mode & 07777) == 0;
       #endif

        if (ok && temp.replaceFileIn (target))
            result = WriteResult::ok;
    }

    if (result != WriteResult::ok)
        temp.deleteFile();

    return result;
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t size)
{
    return writeFileAtomically (target, data, size, WriteMode::replace) == WriteResult::ok;
}

//==============================================================================
namespace
{
    bool systemHasWindowSystem()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return false;

       #if JUCE_LINUX || JUCE_BSD
        // Our Linux build talks to X11 only; without a display name there is nothing to open.
        const char* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0;
       #else
        return true;
       #endif
    }

    bool systemShowBox (const juce::String& title, const juce::String& message)
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return false;

        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
        return true;
    }
}

SystemAlertNotifier::SystemAlertNotifier() : SystemAlertNotifier (Hooks {}) {}

SystemAlertNotifier::SystemAlertNotifier (Hooks h) : hooks (std::move (h))
{
    if (! hooks.hasWindowSystem)
        hooks.hasWindowSystem = systemHasWindowSystem;

    if (! hooks.showBox)
        hooks.showBox = systemShowBox;

    if (hooks.errorStream == nullptr)
        hooks.errorStream = &std::cerr;
}

void SystemAlertNotifier::writeLine (const juce::String& title, const juce::String& message)
{
    const std::lock_guard<std::mutex> lock (streamMutex);
    *hooks.errorStream << (title + ": " + message).replaceCharacters ("\r\n", "  ").toStdString() << std::endl;
}

void SystemAlertNotifier::notify (const juce::String& title, const juce::String& message, juce::Component* window)
{
    // A window is only ever named from the message thread, where it can be watched safely.
    jassert (window == nullptr || juce::MessageManager::existsAndIsCurrentThread());

    if (hooks.hasWindowSystem())
    {
        // The notifier may be gone when the message arrives (a process-wide one outlives this, a
        // test's may not), so the message carries what it needs by value. A window closed before
        // then is never touched: the message shows on its own instead.
        auto show = hooks.showBox;
        auto* stream = hooks.errorStream;
        const juce::Component::SafePointer<juce::Component> target (window);

        const bool posted = juce::MessageManager::callAsync ([show, stream, title, message, target]
        {
            if (auto* w = target.getComponent())
            {
                WindowMessage::show (*w, title, message);
                return;
            }

            if (! show (title, message))
                *stream << (title + ": " + message).replaceCharacters ("\r\n", "  ").toStdString() << std::endl;
        });

        if (posted)
            return;
    }

    writeLine (title, message);
}

//==============================================================================
void RecordingAlertNotifier::notify (const juce::String& title, const juce::String& message, juce::Component* window)
{
    const std::lock_guard<std::mutex> lock (mutex);
    alerts.push_back ({ title, message, window });
}

std::vector<RecordingAlertNotifier::Alert> RecordingAlertNotifier::getAlerts() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return alerts;
}

juce::String writeProtectedNote (const juce::File& target, bool writeProtected)
{
    if (! writeProtected)
        return {};

    // The write refused at the file the links lead to, or at its folder: the one the user must
    // change is named.
    auto file = target;

    if (resolveSymbolicLinks (file) && ! isWriteProtected (file) && isFolderWriteProtected (file.getParentDirectory()))
        return " The folder is write-protected.";

    return " The file is write-protected.";
}

//==============================================================================
namespace
{
    std::atomic<AlertNotifier*> installedNotifier { nullptr };
}

AlertNotifier& getAlertNotifier()
{
    if (auto* n = installedNotifier.load())
        return *n;

    static SystemAlertNotifier systemNotifier;
    return systemNotifier;
}

void setAlertNotifier (AlertNotifier* notifier)
{
    installedNotifier.store (notifier);
}

//==============================================================================
juce::File withSaveExtension (const juce::File& chosen, const juce::String& wildcard)
{
    // "*.tizzoslot" -> ".tizzoslot"; the first pattern of a list counts.
    const auto pattern = wildcard.upToFirstOccurrenceOf (";", false, false).trim();
    const auto extension = pattern.fromLastOccurrenceOf ("*", false, false);

    if (chosen == juce::File() || ! extension.startsWithChar ('.') || extension.length() < 2
        || extension.containsAnyOf ("*?/\\") || chosen.getFileName().endsWithIgnoreCase (extension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + extension);
}

FileDialogQuestion replaceQuestion (const juce::File& existing)
{
    // The framework's own overwrite question, so both read alike.
    return { "File already exists",
             "There's already a file called: " + existing.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
             "Overwrite", "Cancel" };
}

bool openSaveDialog (FileDialog& dialog, const FileDialogRequest& request, FileDialog::Callback callback)
{
    if (! callback)
        return false;

    // The dialog owns the callbacks and drops them when it goes, so `dialog` is alive whenever
    // one of them runs.
    return dialog.open (request, [&dialog, wildcard = request.wildcard, callback] (const juce::File& chosen)
    {
        const auto target = withSaveExtension (chosen, wildcard);

        // The dialog checked only the name it returned; what the extension adds it never saw.
        if (target == chosen || ! target.exists())
        {
            callback (target);
            return;
        }

        if (! dialog.ask (replaceQuestion (target), [target, callback] (bool yes) { callback (yes ? target : juce::File()); }))
            callback (juce::File());
    });
}

//==============================================================================
struct SystemFileDialog::Chooser
{
    std::unique_ptr<juce::FileChooser> chooser;

    // The open question, if any; owned here so that it closes with this object. Its answer goes
    // through `answer`, which is emptied first when the question is closed unanswered.
    std::unique_ptr<juce::AlertWindow> question;
    std::shared_ptr<FileDialog::AnswerCallback> answer;

    ~Chooser()
    {
        if (answer != nullptr)
            *answer = nullptr;
    }
};

SystemFileDialog::SystemFileDialog() : chooser (std::make_unique<Chooser>()) {}

// The framework's chooser drops its callback when destroyed, so an answer that comes after this
// object is gone reaches nobody.
SystemFileDialog::~SystemFileDialog() = default;

bool SystemFileDialog::ask (const FileDialogQuestion& q, AnswerCallback callback)
{
    if (! callback || pending)
        return false;

    if (chooser->answer != nullptr)
        *chooser->answer = nullptr;

    auto box = std::make_unique<juce::AlertWindow> (q.title, q.message, juce::MessageBoxIconType::WarningIcon);
    box->addButton (q.yesText, 1);
    box->addButton (q.noText, 0, juce::KeyPress (juce::KeyPress::escapeKey));

    auto answer = std::make_shared<AnswerCallback> (std::move (callback));
    chooser->answer = answer;
    pending = true;

    // Asynchronous: the box stays up and the message loop carries on; the modal manager calls
    // back once a button was pressed (or the box was deleted, which answers 0 after `answer` was
    // emptied).
    box->enterModalState (true, juce::ModalCallbackFunction::create ([this, answer] (int result)
    {
        if (*answer == nullptr)
            return;

        auto cb = std::move (*answer);
        *answer = nullptr;
        pending = false;

        // The box is let go after this callback has returned, not from inside it.
        if (auto answered = std::shared_ptr<juce::AlertWindow> (std::move (chooser->question)))
            juce::MessageManager::callAsync ([answered] {});

        cb (result == 1);
    }), false);

    chooser->question = std::move (box);
    return true;
}

bool SystemFileDialog::open (const FileDialogRequest& request, Callback callback)
{
    if (pending || ! callback)
        return false;

    const bool save = request.mode == FileDialogRequest::Mode::save;
    int flags = juce::FileBrowserComponent::canSelectFiles
              | (save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode);

    if (save && request.warnAboutOverwriting)
        flags |= juce::FileBrowserComponent::warnAboutOverwriting;

    // A new chooser per dialog: the previous one may still be unwinding from its own callback.
    auto previous = std::move (chooser->chooser);
    chooser->chooser = std::make_unique<juce::FileChooser> (request.title, juce::File(), request.wildcard, true, false, nullptr);
    pending = true;

    chooser->chooser->launchAsync (flags, [this, cb = std::move (callback)] (const juce::FileChooser& fc)
    {
        pending = false;
        cb (fc.getResult());
    });

    if (previous != nullptr)
        juce::MessageManager::callAsync ([p = std::shared_ptr<juce::FileChooser> (std::move (previous))] {});

    return true;
}

//==============================================================================
bool ScriptedFileDialog::open (const FileDialogRequest& request, Callback callback)
{
    if (pendingCallback || pendingAnswer || ! callback)
        return false;

    requests.push_back (request);
    pendingCallback = std::move (callback);
    return true;
}

bool ScriptedFileDialog::ask (const FileDialogQuestion& question, AnswerCallback callback)
{
    if (pendingCallback || pendingAnswer || ! callback)
        return false;

    questions.push_back (question);
    pendingAnswer = std::move (callback);
    return true;
}

bool ScriptedFileDialog::answerQuestion (bool yes)
{
    if (! pendingAnswer)
        return false;

    auto callback = std::move (pendingAnswer);
    pendingAnswer = nullptr;
    callback (yes);
    return true;
}

bool ScriptedFileDialog::answer (const juce::File& chosen)
{
    if (! pendingCallback)
        return false;

    auto callback = std::move (pendingCallback);
    pendingCallback = nullptr;
    callback (chosen);
    return true;
}

} // namespace tizzo::platform
