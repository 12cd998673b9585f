#pragma once
// A thin layer over TinyXML for the settings files: loading with encoding
// detection and condensed white space, a first child by name that throws
// naming the missing segment, and writing back through the atomic writer.

#include <memory>
#include <stdexcept>
#include <string>

#include <tinyxml.h>

namespace bp::xml {

// Any failure of the XML layer; the text names the file.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A child that a key path names is missing.
class MissingChild : public XmlError {
public:
    using XmlError::XmlError;
};

class Document {
public:
    // Reads and parses the file. Throws XmlError.
    static std::unique_ptr<Document> Load(const std::string& path);

    const std::string& Path() const { return FilePath; }
    // The first node of the document, whatever its kind. Throws XmlError.
    TiXmlNode& Root();
    // The document as TinyXML prints it.
    std::string Print() const;
    // Replaces the file it was loaded from. Throws bp::io_error.
    void Save() const;

private:
    explicit Document(std::string path) : FilePath(std::move(path)) {}

    std::string FilePath;
    TiXmlDocument Doc;
};

// The first child element of that name (never a text of that value). Throws
// MissingChild naming the segment and the file.
TiXmlNode& FirstChild(TiXmlNode& node, const std::string& name);

// The file a node belongs to, for error texts.
std::string FileOf(const TiXmlNode& node);

}  // namespace bp::xml
