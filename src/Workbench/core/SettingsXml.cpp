#include "SettingsXml.h"

#include <algorithm>
#include <cstring>

#include "AtomicFile.h"
#include "ReadFile.h"

namespace bp::xml {

namespace {

const int kMaxDepth = 256;

// How deep the elements of the text nest, as far as the parser would go.
// Comments, declarations, CDATA sections and quoted attribute values are
// skipped; an end tag closes one level, a tag ending in "/>" none.
int NestingDepth(const std::string& text) {
    int depth = 0, deepest = 0;
    std::size_t i = 0;
    auto skipPast = [&](const char* end) {
        const std::size_t at = text.find(end, i);
        i = at == std::string::npos ? text.size() : at + std::strlen(end);
    };
    while ((i = text.find('<', i)) != std::string::npos) {
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
            skipPast(">");
        } else {
            const bool closing = text.compare(i, 2, "</") == 0;
            char quote = 0;
            std::size_t end = i + 1;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            const bool empty = end < text.size() && text[end - 1] == '/';
            if (closing)
                depth = std::max(0, depth - 1);
            else if (!empty)
                deepest = std::max(deepest, ++depth);
            i = end;
        }
    }
    return deepest;
}

}  // namespace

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

    // The parser descends one call per level: a file nested deeper than any
    // settings file would end the program with a stack overflow.
    if (NestingDepth(lf) > kMaxDepth)
        throw XmlError(path + ": the elements are nested more than " + std::to_string(kMaxDepth) +
                       " levels deep; this is no settings file");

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
    TiXmlNode* child = node.FirstChildElement(name);
    if (!child)
        throw MissingChild(FileOf(node) + ": no child \"" + name + "\" in \"" + node.ValueStr() + "\"");
    return *child;
}

}  // namespace bp::xml
