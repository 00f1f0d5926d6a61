// A stand-in desktop notification server for tests: it owns org.freedesktop.Notifications on the
// session bus it is started on and writes one line per call to the file named by its argument:
//   ready
//   notify <TAB> id <TAB> app name <TAB> summary <TAB> body <TAB> category
//   close <TAB> id
// It runs until it is killed or the bus goes away.
#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

// GDBus checks each incoming call against these signatures before it reaches onCall, so the types
// here and the format strings there must change together.
const char* const kInterface = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

FILE* out = nullptr;
// The last id handed out; counting starts at 1 because 0 in a Notify call means that nothing is
// replaced.
guint32 lastId = 0;
GMainLoop* loop = nullptr;

// The flush lets a test read each line while the server still runs, and keeps it when the server
// is killed.
void line(const std::string& text) {
    std::fputs((text + "\n").c_str(), out);
    std::fflush(out);
}

// Every branch must answer the invocation, or the caller waits until its timeout.
void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
            GVariant* params, GDBusMethodInvocation* call, gpointer) {
    const std::string m = method;
    if (m == "Notify") {
        const gchar *app, *icon, *summary, *body;
        guint32 replaces;
        GVariantIter* actions;
        GVariant* hints;
        gint32 timeout;
        // The "&s" strings are borrowed from params and must not be freed; actions and hints are
        // owned here and are released below.
        g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                      &actions, &hints, &timeout);
        // A missing category, or one that is not a string, leaves this empty. The text found
        // belongs to hints, so hints is released only after the line is written.
        const gchar* category = "";
        g_variant_lookup(hints, "category", "&s", &category);
        // Two new notifications get 1 and 2; one that replaces 1 is logged as 1 again, and the
        // next new one gets 3.
        const guint32 id = replaces ? replaces : ++lastId;
        line("notify\t" + std::to_string(id) + "\t" + app + "\t" + summary + "\t" + body + "\t" +
             category);
        g_variant_iter_free(actions);
        g_variant_unref(hints);
        g_dbus_method_invocation_return_value(call, g_variant_new("(u)", id));
    } else if (m == "CloseNotification") {
        guint32 id = 0;
        g_variant_get(params, "(u)", &id);
        line("close\t" + std::to_string(id));
        g_dbus_method_invocation_return_value(call, nullptr);
    } else if (m == "GetCapabilities") {
        const gchar* caps[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
    } else {
        g_dbus_method_invocation_return_value(
            call, g_variant_new("(ssss)", "notify_capture", "Zephyra tests", "1", "1.2"));
    }
}

const GDBusInterfaceVTable kVTable = {onCall, nullptr, nullptr, {}};

// Runs once connected but before the name is requested, so the object can already answer when
// clients see the name.
void onBus(GDBusConnection* bus, const gchar*, gpointer info) {
    GError* err = nullptr;
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                      static_cast<GDBusInterfaceInfo*>(info), &kVTable, nullptr,
                                      nullptr, &err);
    if (err) {
        std::fprintf(stderr, "notify_capture: %s\n", err->message);
        g_main_loop_quit(loop);
    }
}

// Only now do calls to the name arrive here, so a test should wait for this line before it sends.
void onName(GDBusConnection*, const gchar*, gpointer) {
    line("ready");
}

// Also called when no bus can be reached or another process holds the name.
void onLost(GDBusConnection*, const gchar*, gpointer) {
    std::fprintf(stderr, "notify_capture: lost the bus or the name\n");
    g_main_loop_quit(loop);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: notify_capture OUTPUT-FILE\n");
        return 2;
    }
    out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 2;
    }
    GError* err = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, &err);
    if (!node) {
        std::fprintf(stderr, "notify_capture: %s\n", err->message);
        return 2;
    }
    loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                   onBus, onName, onLost, node->interfaces[0], nullptr);
    g_main_loop_run(loop);
    // The loop ends only through the failure paths in onBus and onLost, hence the error status.
    return 1;
}
