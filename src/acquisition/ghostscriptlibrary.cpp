/*
 * Keeps one process-wide record of the Ghostscript library, behind a mutex.
 * LocateGhostscriptLibrary opens each candidate name in turn and takes its real file from the link
 * map. It reads the product and revision, and keeps the first library that has the entry points
 * needed. LoadGhostscriptLibrary later opens that path again and resolves the entry points into
 * the record. GhostscriptApi hands them out until UnloadGhostscriptLibrary.
 */
#include "acquisition/ghostscriptlibrary.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

#include <mutex>

namespace {
// path, product and version come from locating; handle and api come from loading. All of them are
// read and written under mutex.
struct LibraryState {
    std::mutex mutex;
    QString path;
    QString product;
    QString version;
    void *handle = nullptr;
    GhostscriptEntryPoints api;
};

LibraryState &State()
{
    static LibraryState state;
    return state;
}

// Laid out as the record gsapi_revision fills; its size is passed along with it.
struct Revision {
    const char *product;
    const char *copyright;
    long revision;
    long revisiondate;
};

// 10000 reads "10.00.0", 9560 "9.56.0".
QString VersionText(long revision)
{
    // 10051 gives 10, then (1005 % 100) = 5 padded to "05", then 1: "10.05.1".
    return QStringLiteral("%1.%2.%3").arg(revision / 1000).arg((revision / 10) % 100, 2, 10, QLatin1Char('0')).arg(revision % 10);
}

template <typename T>
void Resolve(void *handle, const char *name, T &target)
{
    // A missing symbol leaves the target null.
    target = reinterpret_cast<T>(dlsym(handle, name));
}
} // namespace

QStringList DefaultGhostscriptLibraryNames()
{
    return {QStringLiteral("libgs.so.10"), QStringLiteral("libgs.so.9"), QStringLiteral("libgs.so")};
}

void LocateGhostscriptLibrary(const QStringList &names)
{
    LibraryState &s = State();
    std::lock_guard lock(s.mutex);
    s.path.clear();
    s.product.clear();
    s.version.clear();
    for (const QString &name : names) {
        // Lazy binding, since this open only probes the library.
        void *handle = dlopen(QFile::encodeName(name).constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle)
            continue;
        link_map *map = nullptr;
        QString path;
        // The link map names the file the loader chose; canonicalFilePath resolves links such as
        // libgs.so.10 to the real file.
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
            path = QFileInfo(QFile::decodeName(map->l_name)).canonicalFilePath();
        int (*revision)(Revision *, int) = nullptr;
        Resolve(handle, "gsapi_revision", revision);
        Revision r{};
        // The revision is known only when gsapi_revision returns 0.
        const bool known = revision && revision(&r, int(sizeof r)) == 0;
        const bool usable = known && dlsym(handle, "gsapi_new_instance") && dlsym(handle, "gsapi_init_with_args");
        if (usable && !path.isEmpty()) {
            s.path = path;
            s.product = QString::fromLatin1(r.product);
            s.version = VersionText(r.revision);
        }
        // The loaded library stays if it is the one in use already.
        if (handle != s.handle)
            dlclose(handle);
        // The first usable name ends the search; later names are not opened.
        if (!s.path.isEmpty())
            return;
    }
}

QString GhostscriptLibraryPath()
{
    std::lock_guard lock(State().mutex);
    return State().path;
}

QString GhostscriptProductName()
{
    std::lock_guard lock(State().mutex);
    return State().product;
}

QString GhostscriptVersion()
{
    std::lock_guard lock(State().mutex);
    return State().version;
}

// Locating must come first, since it supplies the path. Loading happens once, with RTLD_NOW, so
// unresolved symbols fail here and not in the middle of a conversion.
bool LoadGhostscriptLibrary()
{
    LibraryState &s = State();
    std::lock_guard lock(s.mutex);
    if (s.handle)
        return true;
    if (s.path.isEmpty())
        return false;
    void *handle = dlopen(QFile::encodeName(s.path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    GhostscriptEntryPoints api;
    Resolve(handle, "gsapi_new_instance", api.new_instance);
    Resolve(handle, "gsapi_delete_instance", api.delete_instance);
    Resolve(handle, "gsapi_set_stdio", api.set_stdio);
    Resolve(handle, "gsapi_set_poll", api.set_poll);
    Resolve(handle, "gsapi_set_arg_encoding", api.set_arg_encoding);
    Resolve(handle, "gsapi_init_with_args", api.init_with_args);
    Resolve(handle, "gsapi_run_string", api.run_string);
    Resolve(handle, "gsapi_exit", api.exit);
    // set_poll and set_arg_encoding may be missing; the other six are required.
    if (!api.new_instance || !api.delete_instance || !api.set_stdio || !api.init_with_args || !api.run_string ||
        !api.exit) {
        dlclose(handle);
        return false;
    }
    s.handle = handle;
    s.api = api;
    return true;
}

const GhostscriptEntryPoints *GhostscriptApi()
{
    LibraryState &s = State();
    std::lock_guard lock(s.mutex);
    // The pointer is to the shared record, so after UnloadGhostscriptLibrary its entries read
    // null.
    return s.handle ? &s.api : nullptr;
}

void UnloadGhostscriptLibrary()
{
    LibraryState &s = State();
    std::lock_guard lock(s.mutex);
    if (!s.handle)
        return;
    dlclose(s.handle);
    s.handle = nullptr;
    s.api = GhostscriptEntryPoints();
}
