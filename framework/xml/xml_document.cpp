/*
 * Reads a file whole into memory, has libxml2 build a tree from it, and hands out nodes as bare
 * pointers into that tree. XMLDocument alone owns the tree, so it must outlive each XMLNode taken
 * from it. Names and contents pass through from_xml_text, which turns null into an empty text.
 */
#include "framework/xml/xml_document.h"

#include "framework/runtime/files/file.h"
#include "framework/runtime/windows_1252.h"

#include <libxml/parser.h>

namespace {

std::string from_xml_text(const xmlChar* text) {
    return text ? from_utf8_lossy(reinterpret_cast<const char*>(text)) : std::string();
}

} // namespace

void XMLDocumentDeleter::operator()(xmlDoc* document) const { xmlFreeDoc(document); }

bool XMLNode::is_element() const { return node_ && node_->type == XML_ELEMENT_NODE; }
std::string XMLNode::name() const { return from_xml_text(node_ ? node_->name : nullptr); }
// The children of an entity reference lead to its declaration, so the walk goes down from elements
// only.
XMLNode XMLNode::first_child() const { return XMLNode(is_element() ? node_->children : nullptr); }
XMLNode XMLNode::next_sibling() const { return XMLNode(node_ ? node_->next : nullptr); }

XMLDocument XMLParseFile(const FileSpec& spec) {
    constexpr int chunk_size = 102'400;
    // XML_PARSE_NOENT and XML_PARSE_DTDLOAD are what would open other files; they must stay out.
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    ByteVector content;
    if (FAReadWholeFile(content, spec, chunk_size).failed())
        return nullptr;
    const std::string_view text = text_of(content);
    return XMLDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
}

void XMLFreeDoc(XMLDocument& document) { document.reset(); }

// libxml2 gives null for a null document, so the result of a failed parse yields none here.
XMLNode XMLDocGetRootElement(const XMLDocument& document) { return XMLNode(xmlDocGetRootElement(document.get())); }

std::string XMLNodeListGetString(XMLNode first) {
    // The parse options leave entity references in the tree as nodes; 1 puts their text in their
    // place.
    constexpr int replace_entities = 1;
    if (!first)
        return {};
    xmlChar* content = xmlNodeListGetString(first.get()->doc, first.get(), replace_entities);
    std::string text = from_xml_text(content);
    xmlFree(content);
    return text;
}

void XMLCleanupParser() {}
