// Reading an XML file, which may come from anyone, as a tree of nodes with Windows-1252 texts.
#pragma once

#include "framework/runtime/files/file_spec.h"

#include <memory>

struct _xmlDoc;
struct _xmlNode;

struct XMLDocumentDeleter {
    void operator()(_xmlDoc* document) const;
};

using XMLDocument = std::unique_ptr<_xmlDoc, XMLDocumentDeleter>;

/// A node of a document that is still alive, or none, which has no name and leads nowhere.
class XMLNode {
public:
    explicit XMLNode(_xmlNode* node = nullptr) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    _xmlNode* get() const { return node_; }

    bool is_element() const;
    /// Without its namespace prefix.
    std::string name() const;
    /// Only an element has children.
    XMLNode first_child() const;
    XMLNode next_sibling() const;

private:
    _xmlNode* node_;
};

/// Null when the file cannot be read or is not well formed. Nothing that it refers to is fetched: no external
/// entity, no external DTD.
XMLDocument XMLParseFile(const FileSpec& spec);

/// Frees the document at once, rather than when it goes out of scope. Its nodes are then gone.
void XMLFreeDoc(XMLDocument& document);

XMLNode XMLDocGetRootElement(const XMLDocument& document);

/// The text of a node and the siblings after it, with entities replaced: given an element's first child, its
/// content. A character outside Windows-1252 becomes '?'.
std::string XMLNodeListGetString(XMLNode first);

/// Kept for callers that end their use of XML with it. It frees nothing: a document or a parse elsewhere may still be
/// alive, and the library releases its own state when the program ends.
void XMLCleanupParser();
