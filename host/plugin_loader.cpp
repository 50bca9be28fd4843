/*
 * Loads a shared library, resolves its three entry points and holds the handle until unload or the
 * destructor gives it back.
 */
#include "plugin_loader.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace host {
namespace {

std::string loaderError(const char* what)
{
    // dlerror clears its text once read, so it is called a single time.
    const char* text = dlerror();
    return std::string(what) + ": " + (text ? text : "unknown error");
}

}  // namespace

Plugin::Plugin(const QString& path)
{
    m_handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw std::runtime_error(loaderError("dlopen"));
    m_dbSync = reinterpret_cast<DBSyncFn>(dlsym(m_handle, "DBSync"));
    m_openWindow = reinterpret_cast<OpenWindowFn>(dlsym(m_handle, "Ex_F_RDemonstrativoResultadoVendaFaturamento"));
    m_libExit = reinterpret_cast<LibExitFn>(dlsym(m_handle, "LibExit"));
    if (!m_dbSync || !m_openWindow || !m_libExit) {
        // Taken before dlclose, which can replace the pending error. The destructor does not run
        // when the constructor throws, so the handle is released here.
        const std::string message = loaderError("dlsym");
        dlclose(m_handle);
        m_handle = nullptr;
        throw std::runtime_error(message);
    }
}

Plugin::~Plugin()
{
    if (m_handle)
        dlclose(m_handle);
}

void Plugin::unload()
{
    if (!m_handle)
        return;
    void* handle = m_handle;
    // Cleared first, so the destructor does not close it again when dlclose fails.
    m_handle = nullptr;
    if (dlclose(handle) != 0)
        throw std::runtime_error(loaderError("dlclose"));
}

bool Plugin::isMapped(const QString& path)
{
    // RTLD_NOLOAD loads nothing but still takes a reference on a resident library, which dlclose
    // gives back.
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

}  // namespace host
