#include "SettingsXml.h"

#include "AtomicFile.h"
#include "ReadFile.h"

namespace bp::xml {

std::unique_ptr<Document> Document::Load(const std::string& path) {
    std::string text;
    try {
        text = ReadFileBytes(path);
    } catch (const std::exception& e) {
        throw XmlError(e.what());
    }
    // Line ends as TinyXML's own file reader leaves them: CR LF and CR become LF.
    std::string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lf += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            lf += text[i];
        }
    }

    std::unique_ptr<Document> doc(new Document(path));
    TiXmlBase::SetCondenseWhiteSpace(true);
    doc->Doc.SetValue(path);
    doc->Doc.Parse(lf.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (doc->Doc.Error()) {
        std::string what = path + ": " + doc->Doc.ErrorDesc();
        if (doc->Doc.ErrorRow() > 0)
            what += " (line " + std::to_string(doc->Doc.ErrorRow()) + ", column " +
                    std::to_string(doc->Doc.ErrorCol()) + ")";
        throw XmlError(what);
    }
    return doc;
}

TiXmlNode& Document::Root() {
    TiXmlNode* root = Doc.FirstChild();
    if (!root)
        throw XmlError(FilePath + ": the document is empty");
    return *root;
}

std::string Document::Print() const {
    TiXmlPrinter printer;
    Doc.Accept(&printer);
    return printer.Str();
}

void Document::Save() const { WriteFileAtomically(FilePath, Print()); }

std::string FileOf(const TiXmlNode& node) {
    const TiXmlDocument* doc = node.GetDocument();
    return doc ? doc->ValueStr() : std::string();
}

TiXmlNode& FirstChild(TiXmlNode& node, const std::string& name) {
    TiXmlNode* child = node.FirstChild(name);
    if (!child)
        throw MissingChild(FileOf(node) + ": no child \"" + name + "\" in \"" + node.ValueStr() + "\"");
    return *child;
}

}  // namespace bp::xml
