#pragma once
// The page has no pugixml: the few calls the service library makes to read the ad-control
// answer (parse a document, select one node by an XPath, read its text) are answered by the
// browser's own DOMParser and XPath (BrowserXml.cpp). Same names, so that code compiles as it is.

#include <cstddef>
#include <string>

namespace pugi {

enum { parse_default = 0 };

class xml_parse_result {
  public:
    explicit operator bool() const { return ok; }
    const char* description() const { return why.c_str(); }
    bool ok = false;
    std::string why;
};

class xml_text {
  public:
    const char* get() const { return value.c_str(); }
    std::string value;
};

class xml_node {
  public:
    explicit operator bool() const { return found; }
    xml_text text() const { return xml_text{value}; }
    bool found = false;
    std::string value;
};

class xpath_node {
  public:
    xml_node node() const { return n; }
    xml_node n;
};

class xml_document {
  public:
    xml_document() = default;
    ~xml_document();
    xml_document(const xml_document&) = delete;
    xml_document& operator=(const xml_document&) = delete;
    xml_parse_result load_buffer(const void* data, std::size_t size, unsigned options = 0);
    xpath_node select_node(const char* path) const;

  private:
    int handle_ = 0;  // the browser's parsed document; 0: none
};

}  // namespace pugi
