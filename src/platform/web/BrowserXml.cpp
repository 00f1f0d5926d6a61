/*
 * Implements pugi's xml_document on functions from the page's library, which holds the parsed
 * document under an integer handle. Handle 0 means no document: select_node() then finds nothing,
 * and loading again frees the earlier document first.
 */
#include <cstdlib>
#include <pugixml.hpp>

// In library_zephyra.js.
extern "C" {
int zx_parse(const char* text, int size, char** error);
char* zx_select(int doc, const char* path);  // malloc'ed text, or null when no node matches
void zx_free(int doc);
}

namespace pugi {

xml_document::~xml_document() {
    if (handle_) zx_free(handle_);
}

xml_parse_result xml_document::load_buffer(const void* data, std::size_t size, unsigned) {
    if (handle_) zx_free(handle_);
    char* error = nullptr;
    handle_ = zx_parse(static_cast<const char*>(data), static_cast<int>(size), &error);
    xml_parse_result r;
    r.ok = handle_ != 0;
    if (error) {
        r.why = error;
        std::free(error);
    }
    return r;
}

xpath_node xml_document::select_node(const char* path) const {
    xpath_node out;
    if (!handle_) return out;
    if (char* text = zx_select(handle_, path)) {
        out.n.found = true;
        // A match with empty text still counts as found; only null means no node.
        out.n.value = text;
        std::free(text);
    }
    return out;
}

}  // namespace pugi
