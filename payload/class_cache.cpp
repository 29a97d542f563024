#include "payload/class_cache.h"

#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "payload/cache_folders.h"
#include "payload/class_cache_names.h"
#include "payload/class_cache_store.h"
#include "payload/digest_memo.h"
#include "payload/resource_catalogue.h"
#include "platform/app_data.h"
#include "platform/module.h"
#include "formats/cache_name_text.h"
#include "payload/own_resource.h"
#include "platform/system_error.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <utility>

namespace {

const char* TextOrNull(const char* text) {
    return text ? text : "(null)";
}

// The resource's text up to its size or its first NUL byte.
std::string ResourceText(const void* data, std::uint32_t size) {
    const char* source = static_cast<const char*>(data);
    const void* nul = std::memchr(source, '\0', size);
    return std::string(source, nul ? static_cast<const char*>(nul) - source : size);
}

// The payload, looked up without reporting its absence (that is reported where it is loaded)
// and without touching its bytes.
Payload FindPayload() {
    const platform::OwnResource resource = FindCarriedResource("CLASSES", "#1000");
    return {resource.data, resource.size, std::nullopt};
}

// The base name of the cache file, from the executable's full path however long it is, so that
// no application loses its own name in the cache folder.
std::string CacheBaseName() {
    const platform::SystemResult<std::string> path = platform::ExecutablePath();
    return path ? SplitPath(*path).fileName : std::string();
}

void TraceCheck(const CacheFileCheck& check) {
    DebugTrace("SaveCache READ handle %d err = %d\n", static_cast<int>(check.openedHandle),
               static_cast<int>(check.openError));
}

} // namespace

// The entries one launch looks at in its search for stale files: another user may fill the
// shared folder with files of matching names, which must not make every launch slow.
constexpr std::size_t kStaleSearchEntries = 1024;

struct ClassCache::State {
    char dirBuffer[kCachePathBufferSize] = {};
    char filePathBuffer[kCachePathBufferSize] = {};
    // The cache file's name inside its folder, and the digest text it was made from.
    char fileName[kCachePathBufferSize] = {};
    std::string digest;
    // The folder the cache file lives in: the shared one, or the personal one once the shared
    // one turned out to be unusable for this launch.
    std::optional<CheckedFolder> activeFolder;
    // The cache file this launch uses, held in use until the process ends.
    platform::OwnedFile heldFile;
    // A personal folder that cannot be opened is reported once, however many steps ask for it.
    bool personalFolderReported = false;
    // What the steps said, in order, for the launch to print with Save's result.
    ReportLines said;
    // Without the machine-wide application data folder the launch ends: the steps after it
    // give up.
    std::optional<Report> ending;

    void Say(Report line) { said.push_back(std::move(line)); }

    bool UseFolder(const CheckedFolder& folder) {
        const int length =
            std::snprintf(dirBuffer, sizeof dirBuffer, "%s", folder.folder.path.c_str());
        if (length < 0 || length >= static_cast<int>(sizeof dirBuffer)) {
            dirBuffer[0] = '\0';
            Say(NoteLine(ReportChannel::kErrorLine, "Cache folder path too long: %s\n",
                         folder.folder.path.c_str()));
            return false;
        }
        activeFolder = folder;
        filePathBuffer[0] = '\0';
        // The file keeps its name in the new folder.
        return digest.empty() || GetCacheFilePath(digest.c_str()) != nullptr;
    }

    CacheFolderOpen OpenPersonalFolderReporting() {
        CacheFolderOpen personal = OpenPersonalCacheFolder();
        // The launch ends without a cache folder: the windowed build shows it in a box too, once,
        // however many steps ask for the folder.
        if (!personal.folder && !std::exchange(personalFolderReported, true)) {
            Report report =
                ErrorReport(ExitCode::kLaunchFailed, "Cache folder %s cannot be used: %s\n",
                            personal.refusal.path.c_str(), personal.refusal.reason.c_str());
            report.endsLaunch = false; // Save's own report ends it
            Say(std::move(report));
        }
        return personal;
    }

    // Leaves the shared folder for the running user's own one, with a trace line that says why.
    // False when that cannot be opened either (reported) or is in use already.
    bool SwitchToPersonalFolder(const std::string& why) {
        if (activeFolder && activeFolder->personal)
            return false;
        const CacheFolderOpen personal = OpenPersonalFolderReporting();
        if (!personal.folder)
            return false;
        Trace("%s; using the per-user cache folder %s\n", why.c_str(),
              personal.folder->folder.path.c_str());
        return UseFolder(*personal.folder);
    }

    // staleInUse: a stale file stayed in the search made before the file was placed.
    char* Accept(CacheFileCheck check, bool staleInUse = false) {
        if (check.content == CacheFileContent::kTrusted)
            DebugTrace("SaveCache: %s is trusted, not read\n", filePathBuffer);
        // Every launch looks, whatever the folder's times say: a temporary file of a killed
        // write may be older than the cache file another launch placed meanwhile. The search
        // is bounded, so a folder that others fill costs a warm start little.
        staleInUse = RemoveStaleFiles(filePathBuffer) || staleInUse;
        // A later launch is to look again for what could not go yet.
        if (staleInUse)
            platform::MarkFolderChanged(activeFolder->folder);
        // The VM and any child JVM given the same class path open the file by this path. Nobody
        // else can put another file there meanwhile: the file and every folder on its way are the
        // running user's or root's, shared ones sticky (see CheckedFolder::KeepsOwnFilesInPlace,
        // and on Windows the handle, which refuses changes). The handle stays open until the
        // launch ends, so that no other launch removes the file as stale while this one runs.
        heldFile = std::move(check.file);
        return filePathBuffer;
    }

    // Looks for a usable cache file in the active folder.
    CacheFileCheck CheckActiveFolder(const Payload& payload) {
        CacheFileCheck check = CheckCacheFile(*activeFolder, fileName, payload);
        TraceCheck(check);
        return check;
    }

    // A usable copy of the cache file in the per-user folder, which then becomes the active one.
    std::optional<CacheFileCheck> FindPersonalCopy(const Payload& payload) {
        if (activeFolder->personal)
            return std::nullopt;
        const CacheFolderOpen personal = OpenPersonalCacheFolder();
        if (!personal.folder)
            return std::nullopt;
        CacheFileCheck check = CheckCacheFile(*personal.folder, fileName, payload);
        if (!IsUsable(check.content))
            return std::nullopt;
        Trace("Shared cache file %s not usable; using the copy in the per-user cache folder %s\n",
              filePathBuffer, personal.folder->folder.path.c_str());
        if (!UseFolder(*personal.folder))
            return std::nullopt;
        return check;
    }

    // The route of a launcher that carries a digest text: a file put there under that name (by an
    // installer, or by an earlier launch) is the cache file when the trust rules take it or, with
    // the payload aboard, when it holds the payload. Returns its path or null; named tells whether
    // the text named a path, found or not, and refused that the text cannot name a file at
    // all.
    char* FindCacheFileByMd5Sum(const Payload& payload, bool* named, bool* refused) {
        *named = false;
        const Result<CarriedBytes> md5Sum = FindMd5SumResource();
        if (!md5Sum) {
            Say(md5Sum.GetReport());
            return nullptr;
        }
        char* result = nullptr;
        const std::string text = ResourceText(md5Sum->data, md5Sum->size);
        Trace("MD5 Resource = %s\n", text.c_str());
        // A text that names a path of its own would lead the cache file out of its folder: the
        // launch ends as without a digest.
        if (const std::string problem = CacheNameTextProblem(text); !problem.empty()) {
            Say(NoteLine(ReportChannel::kErrorLine,
                         "The MD5-SUM text cannot name the cache file: %s\n", problem.c_str()));
            *refused = true;
            return nullptr;
        }
        if (GetCacheFilePath(text.c_str())) {
            *named = true;
            CacheFileCheck check = CheckActiveFolder(payload);
            if (check.content != CacheFileContent::kMissing)
                DebugTrace("SaveCache: File exist\n");
            // A file at the name that cannot be used here may have sent an earlier launch to the
            // per-user folder; its copy there saves hashing the payload again.
            if (!IsUsable(check.content) && check.content != CacheFileContent::kMissing &&
                payload.bytes != nullptr)
                if (std::optional<CacheFileCheck> copy = FindPersonalCopy(payload))
                    check = std::move(*copy);
            if (IsUsable(check.content))
                result = Accept(std::move(check));
            else if (payload.bytes == nullptr && check.content != CacheFileContent::kMissing)
                Say(NoteLine(ReportChannel::kErrorLine, "Cache file %s is not trusted\n",
                             filePathBuffer));
        }
        Trace("MD5 Resource File: %s\n", TextOrNull(result));
        return result;
    }

    // When the per-user folder too holds another payload's file at the MD5-SUM name, in use by
    // a launch of that application (three applications of one base name and one text, run
    // together), this payload goes there under its own digest, a name no other payload has.
    bool TakeNameOfItsOwn(Payload& payload) {
        if (payload.namedByItsDigest)
            return false;
        const Result<std::string> own = HashClassBuffer(payload.bytes, payload.size);
        if (!own) {
            Say(own.GetReport());
            return false;
        }
        if (GetCacheFilePath(own->c_str()) == nullptr)
            return false;
        payload.namedByItsDigest = true;
        Trace("Cache file of this name in the per-user folder holds another payload and is in "
              "use; using the name %s\n",
              fileName);
        return true;
    }

    // Finds or writes the payload's file in the active folder; when the shared folder holds
    // something at the name that can be neither used nor replaced, the per-user folder takes over.
    char* PlacePayload(Payload payload) {
        // In a shared folder whose owner may move anybody's files, no file could be trusted, so
        // none is written there (POSIX; on Windows the open handle keeps a checked file in place).
        if (!platform::kCheckedFilesStayPut && !activeFolder->personal &&
            !activeFolder->KeepsOwnFilesInPlace() &&
            !SwitchToPersonalFolder("Shared cache folder " +
                                    (activeFolder->movableLevel.empty()
                                         ? activeFolder->folder.path
                                         : activeFolder->movableLevel) +
                                    " belongs to another user"))
            return nullptr;
        for (;;) {
            CacheFileCheck check = CheckActiveFolder(payload);
            if (IsUsable(check.content)) {
                DebugTrace("SaveCache: File exists\n");
                return Accept(std::move(check));
            }
            // Old versions go before the new one takes room.
            const bool staleInUse = RemoveStaleFiles(filePathBuffer);
            DebugTrace("SaveCache %s init()\n", filePathBuffer);
            DebugTrace("SaveCache writing\n");
            CachePlacement placement = PlaceCacheFile(*activeFolder, fileName, payload);
            if (IsUsable(placement.check.content)) {
                DebugTrace("SaveCache OK\n");
                return Accept(std::move(placement.check), staleInUse);
            }
            if (activeFolder->personal) {
                if (placement.check.content == CacheFileContent::kOther &&
                    TakeNameOfItsOwn(payload))
                    continue;
                Say(NoteLine(ReportChannel::kErrorLine, "%s", placement.failure.c_str()));
                return nullptr;
            }
            Trace("%s", placement.failure.c_str());
            if (!SwitchToPersonalFolder("The shared cache file cannot be placed"))
                return nullptr;
        }
    }

    // The running user's own cache folder, for the digest memo: the active one when it is personal.
    std::optional<CheckedFolder> PersonalFolderForMemo() {
        if (activeFolder && activeFolder->personal)
            return activeFolder;
        return OpenPersonalCacheFolder().folder;
    }

    // The payload's digest, which names its cache file: remembered from an earlier start of this
    // very executable file, or computed and then remembered for the next one.
    // Without the MD5 routines, none (what they lacked is said).
    std::optional<std::string> DigestNamingThePayload(const void* bytes, std::uint32_t size) {
        const std::optional<CarriedBytesOrigin> origin = OriginOfCarriedBytes(bytes, size);
        const std::string baseName = origin ? CacheBaseName() : std::string();
        std::optional<CheckedFolder> memoFolder;
        if (!baseName.empty())
            memoFolder = PersonalFolderForMemo();
        if (memoFolder)
            if (std::optional<std::string> known =
                    RecallDigest(*memoFolder, baseName.c_str(), *origin)) {
                Trace("Digest of this executable's payload remembered: '%s'\n", known->c_str());
                return known;
            }
        Result<std::string> digest = HashClassBuffer(bytes, size);
        if (!digest) {
            Say(digest.GetReport());
            return std::nullopt;
        }
        if (memoFolder && RememberDigest(*memoFolder, baseName.c_str(), *origin, *digest))
            DebugTrace("SaveCache: digest remembered in %s\n", memoFolder->folder.path.c_str());
        return std::move(digest).Value();
    }

    // The route of a launcher that carries the payload: the file must hold exactly these bytes. It
    // goes under the name the MD5-SUM text gave (named), else under the payload's own digest.
    char* SaveClassesPayload(bool named) {
        const Result<CarriedBytes> classes = FindClassesResource("#1000");
        if (!classes) {
            Say(classes.GetReport());
            return nullptr;
        }
        const void* bytes = classes->data;
        const std::uint32_t size = classes->size;
        DebugTrace("SaveCache() Main Classes ok\n");
        if (named) {
            // The MD5-SUM text names the file; the payload's own digest shows only in the trace. So
            // it is computed only where the trace shows it, and otherwise only the MD5 routines are
            // bound, so that a system without them still says so.
            if (IsTraceEnabled()) {
                if (const Result<std::string> digest = HashClassBuffer(bytes, size); !digest)
                    Say(digest.GetReport());
            } else if (const Status md5 = ProbeMd5Routines(); !md5) {
                Say(md5.GetReport());
            }
        } else {
            const std::optional<std::string> digest = DigestNamingThePayload(bytes, size);
            if (GetCacheFilePath(digest ? digest->c_str() : nullptr) == nullptr)
                return nullptr;
        }
        return PlacePayload(Payload{bytes, size, OriginOfCarriedBytes(bytes, size), !named});
    }

    Result<const char*> SaveCache() {
        const char* saved = FindOrWriteCacheFile();
        // Fixed output: what the steps said, then the report that ends the launch.
        ReportLines lines = std::exchange(said, {});
        if (ending)
            return Result<const char*>(*std::exchange(ending, std::nullopt), std::move(lines));
        if (saved == nullptr)
            return Result<const char*>(
                ErrorReport(ExitCode::kLaunchFailed, "Could not save cache.\n"), std::move(lines));
        return Result<const char*>(saved, std::move(lines));
    }

    const char* FindOrWriteCacheFile() {
        Trace("Searching for MD5 Resource\n");
        const Payload payload = FindPayload();
        // The naming rule: a launcher that carries an MD5-SUM text names its cache file by that
        // text, also when the file has to be written from the payload; only without one does the
        // payload's digest name it.
        bool named = false;
        bool refused = false;
        char* result = FindCacheFileByMd5Sum(payload, &named, &refused);
        if (result == nullptr && !refused && !ending)
            result = SaveClassesPayload(named);
        DebugTrace("SaveCache return: File = '%s'\n", TextOrNull(result));
        return result;
    }

    const char* GetCacheFileNameForVm() const { return heldFile ? filePathBuffer : nullptr; }

    char* GetAppCacheDir() {
        DebugTrace("GetAppCacheDir()\n");
        if (dirBuffer[0] != '\0')
            return dirBuffer;
        if (ending)
            return nullptr;
        DebugTrace("GetAppCacheDir() Doit()\n");
        const platform::SystemResult<std::string> commonAppData = platform::CommonAppDataFolder();
        // A folder the cache's paths cannot hold counts as none, as it always has.
        if (!commonAppData || commonAppData->size() >= kCachePathBufferSize) {
            Trace("Warning: Could not find AppData folder\n");
            // Fixed output, and exit code 1: the launch ends here.
            if (commonAppData || commonAppData.Failure().path.empty())
                ending = ErrorReport(ExitCode::kLaunchFailed,
                                     "Could not find the machine-wide application data folder.\n");
            else
                ending = ErrorReport(ExitCode::kLaunchFailed, "Cannot create the folder %s: %s\n",
                                     commonAppData.Failure().path.c_str(),
                                     ErrorText(commonAppData.Failure().code).c_str());
            return nullptr;
        }
        const char* appData = commonAppData->c_str();
        for (bool withCacheLevel : {false, true}) {
            if (!ComposeCacheFolderPath(dirBuffer, sizeof dirBuffer, appData, withCacheLevel)) {
                Say(NoteLine(ReportChannel::kErrorLine, "Cache folder path too long: %s\n",
                             appData));
                return nullptr;
            }
        }
        dirBuffer[0] = '\0';
        const CacheFolderOpen shared = OpenSharedCacheFolder(appData);
        if (shared.folder)
            return UseFolder(*shared.folder) ? dirBuffer : nullptr;
        if (SwitchToPersonalFolder("Shared cache folder " + shared.refusal.path +
                                   " cannot be used: " + shared.refusal.reason))
            return dirBuffer;
        return nullptr;
    }

    char* GetCacheFilePath(const char* named) {
        filePathBuffer[0] = '\0';
        if (named == nullptr || named[0] == '\0') {
            Say(NoteLine(ReportChannel::kErrorLine, "No digest to name the cache file\n"));
            return nullptr;
        }
        if (named != digest.c_str())
            digest = named;
        const char* folder = GetAppCacheDir();
        if (folder == nullptr)
            return nullptr;
        const std::string baseName = CacheBaseName();
        if (baseName.empty()) {
            Say(NoteLine(ReportChannel::kErrorLine,
                         "The executable's name cannot be read to name the cache file\n"));
            return nullptr;
        }
        const bool composed =
            ComposeCacheFileName(fileName, sizeof fileName, baseName.c_str(), named) &&
            ComposeCacheFilePath(filePathBuffer, sizeof filePathBuffer, folder, baseName.c_str(),
                                 named);
        if (!composed)
            Say(NoteLine(ReportChannel::kErrorLine, "Cache file path too long: %s, %s, %s\n",
                         folder, baseName.c_str(), named));
        return composed ? filePathBuffer : nullptr;
    }

    // Removes the stale files of this launcher; true when one stays because a running launch uses
    // it.
    bool RemoveStaleFiles(const char* keepPath) {
        const char* folder = GetAppCacheDir();
        if (folder == nullptr || keepPath == nullptr || !activeFolder)
            return false;
        const std::string baseName = CacheBaseName();
        char pattern[kCachePathBufferSize];
        if (baseName.empty() ||
            !ComposeSearchPattern(pattern, sizeof pattern, folder, baseName.c_str()))
            return false;
        bool staleInUse = false;
        Trace("Searching Cache %s\n", pattern);
        for (const std::string& name : platform::FindEntries(
                 activeFolder->folder, {baseName.c_str(), kTemporaryPrefix}, kStaleSearchEntries)) {
            char fullPath[kCachePathBufferSize];
            if (!ComposeEntryPath(fullPath, sizeof fullPath, folder, name.c_str()))
                continue;
            // A temporary file whose writer has ended is what a killed or crashed write left.
            if (const std::uint32_t writer = TemporaryWriterOf(name.c_str())) {
                if (!platform::ProcessMayBeRunning(writer) &&
                    platform::DeleteEntry(activeFolder->folder, name.c_str()))
                    Trace("Removed the temporary file '%s' of ended process %u\n", fullPath,
                          static_cast<unsigned>(writer));
                continue;
            }
            if (!IsOwnCacheFileName(name.c_str(), baseName.c_str()) ||
                SamePathIgnoringCase(fullPath, keepPath))
                continue;
            Trace("Delete file     is '%s'\n", fullPath);
            Trace("Exclude pattern is '%s'\n", keepPath);
            // A file that a running launch uses, another user's file or a folder of that name
            // stays; that is no error.
            if (platform::DeleteEntryUnlessInUse(activeFolder->folder, name.c_str()) ==
                platform::EntryRemoval::kInUse) {
                Trace("Stale file '%s' is in use; it stays for now\n", fullPath);
                staleInUse = true;
            }
        }
        return staleInUse;
    }

    const char* GetCacheDigest() const { return digest.empty() ? nullptr : digest.c_str(); }
};

ClassCache::ClassCache() : state_(std::make_unique<State>()) {}
ClassCache::~ClassCache() = default;

Result<const char*> ClassCache::Save() {
    return state_->SaveCache();
}

const char* ClassCache::FileNameForVm() const {
    return state_->GetCacheFileNameForVm();
}

const char* ClassCache::AppCacheDir() {
    return state_->GetAppCacheDir();
}

const char* ClassCache::FilePath(const char* digest) {
    return state_->GetCacheFilePath(digest);
}

void ClassCache::RemoveStaleFiles(const char* keepPath) {
    state_->RemoveStaleFiles(keepPath);
}

const char* ClassCache::Digest() const {
    return state_->GetCacheDigest();
}

int SafeDelete(const char* path) {
    // The cache file outlives the VM: the next launch of the same version uses it again.
    Trace("SafeDelete ignored!!!!\n");
    return 0;
}
