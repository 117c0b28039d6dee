/*
 * Answers questions about installed applications through GIO and starts one with a file. A file is
 * first reduced to its content type, which selects the applications; they are passed around as
 * desktop entry ids, and each later call looks its application up again by id. The code therefore
 * keeps no GIO object between calls, and each function releases what it was given.
 */
#include "mailui/reader/attachments/DesktopApplications.h"

// GLib names a structure member "signals", which Qt keeps as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QFile>

#include <memory>

namespace {

// Lets unique_ptr drop its GObject reference; unique_ptr does not call it for null, so an AppInfo
// may be empty.
struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GAppInfo, GObjectUnref>;

QString ContentTypeOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // The first bytes decide where the name says nothing.
    QFile file(path);
    // Stays empty when the file cannot be read; the guess then rests on the name alone.
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(4096);
    gchar* type = g_content_type_guess(name.constData(), reinterpret_cast<const guchar*>(head.constData()),
                                       gsize(head.size()), nullptr);
    const QString out = QString::fromUtf8(type);
    g_free(type);
    return out;
}

QString IdOf(GAppInfo* application)
{
    const char* id = application ? g_app_info_get_id(application) : nullptr;
    // Applications without an id yield an empty string, which TakeIds leaves out.
    return id ? QString::fromUtf8(id) : QString();
}

// Takes the list and its applications.
QStringList TakeIds(GList* applications, QStringList ids = {})
{
    for (GList* item = applications; item; item = item->next) {
        auto* application = static_cast<GAppInfo*>(item->data);
        const QString id = IdOf(application);
        // Ids already in the list are passed over, so their first position counts: with A and B
        // given and the list B, C, the result is A, B, C.
        if (!id.isEmpty() && !ids.contains(id) && g_app_info_should_show(application))
            ids.push_back(id);
    }
    // Frees the list nodes and drops one reference per application; the caller must not use the
    // list afterwards.
    g_list_free_full(applications, g_object_unref);
    return ids;
}

// Empty when no application has this id, for instance after it was uninstalled; callers test for
// that.
AppInfo Application(const QString& desktopId)
{
    return AppInfo(G_APP_INFO(g_desktop_app_info_new(desktopId.toUtf8().constData())));
}

} // namespace

QString DesktopApplications::DefaultFor(const QString& path)
{
    const AppInfo application(g_app_info_get_default_for_type(ContentTypeOf(path).toUtf8().constData(), FALSE));
    return IdOf(application.get());
}

QStringList DesktopApplications::ForFile(const QString& path)
{
    const QString type = ContentTypeOf(path);
    const QStringList declaring = TakeIds(g_app_info_get_all_for_type(type.toUtf8().constData()));
    // The declaring applications go in as the starting list, so they stay in front and are not
    // repeated.
    return TakeIds(g_app_info_get_all(), declaring);
}

QString DesktopApplications::Name(const QString& desktopId)
{
    const AppInfo application = Application(desktopId);
    const char* name = application ? g_app_info_get_display_name(application.get()) : nullptr;
    // Falls back to the id, so that there is a text to show.
    return name ? QString::fromUtf8(name) : desktopId;
}

QString DesktopApplications::IconName(const QString& desktopId)
{
    const AppInfo application = Application(desktopId);
    // The icon belongs to the application and is not released here, whereas the string made from
    // it is freed below.
    GIcon* icon = application ? g_app_info_get_icon(application.get()) : nullptr;
    gchar* name = icon ? g_icon_to_string(icon) : nullptr;
    // A null name gives an empty string, and g_free accepts null.
    const QString out = QString::fromUtf8(name);
    g_free(name);
    return out;
}

bool DesktopApplications::Launch(const QString& desktopId, const QString& path)
{
    const AppInfo application = Application(desktopId);
    if (!application)
        return false;
    GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
    GList* files = g_list_append(nullptr, file);
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch(application.get(), files, nullptr, &error);
    // Frees only the list node; the file's own reference is dropped separately on the next line.
    g_list_free(files);
    g_object_unref(file);
    if (error)
        g_error_free(error);
    return launched != FALSE;
}
