/*
 * Loads XML language packs through libxml2 into TXmlDocument and reads pack texts out of them.
 * Text crosses the boundary as UTF-8 inside libxml and as the system code page outside, converted
 * through AnsiToUtf8 and Utf8ToAnsi. GetMessage ties the parts together: it finds the language
 * folder from the client or server configuration, loads "<section>.Lng" afresh on each call and
 * takes attribute "Msg" of the first element named by the key. The XPath builders keep caller text
 * from changing an expression: element names must be plain XML names, and literals are quoted by
 * XPathLiteral.
 */
#include "runtime/LangCommon.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include "platform/core/CodePage.h"
#include "platform/core/Format.h"
#include "platform/os/FileUtils.h"
#include "runtime/BatonINI.h"
#include "runtime/LibVCLs.h"

namespace nv {
namespace {

// No network, no external DTD or entity loading, no entity substitution: a pack is data.
// Values are read without expanding entity references for the same reason.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;

// A null libxml string, such as a missing name or content, becomes an empty text rather than a
// conversion of a null pointer.
std::string FromXml(const xmlChar* text) {
  return text == nullptr ? std::string() : Utf8ToAnsi(reinterpret_cast<const char*>(text));
}

// An attribute's text. Entity references stay as written ("&name;"): expanding them would
// let a pack blow up into any size.
std::string AttributeText(const xmlAttr* attribute) {
  // Collected as UTF-8 and converted once at the end, so a multibyte character split across text
  // parts still converts whole.
  std::string utf8;
  for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
    if (part->type == XML_TEXT_NODE && part->content != nullptr) {
      utf8 += reinterpret_cast<const char*>(part->content);
    } else if (part->type == XML_ENTITY_REF_NODE && part->name != nullptr) {
      // Only user-declared entities reach here as reference nodes; the parser already turns
      // predefined ones such as &amp; into text. For example, Msg="Hi &co;" yields "Hi &co;".
      utf8 += "&" + std::string(reinterpret_cast<const char*>(part->name)) + ";";
    }
  }
  return Utf8ToAnsi(utf8);
}

// Walks the attribute list from its start on every call. A negative index, a null node, a
// non-element node or an index past the last attribute all give nullptr.
xmlAttr* AttributeAt(TXmlNode node, int index) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE || index < 0) return nullptr;
  xmlAttr* attribute = node->properties;
  for (int i = 0; attribute != nullptr && i < index; ++i) attribute = attribute->next;
  return attribute;
}

// An element name the selection can be built from: an XML name without a prefix. Anything
// else (quotes, brackets, slashes, blanks, operators) would change the expression.
bool IsElementName(const std::string& utf8) {
  // xmlValidateNCName returns 0 for a valid name. An empty text is rejected before the call.
  return !utf8.empty() && xmlValidateNCName(reinterpret_cast<const xmlChar*>(utf8.c_str()), 0) == 0;
}

}  // namespace

// The document owns the libxml tree. Every TXmlNode taken from it dies with this object.
TXmlDocument::~TXmlDocument() {
  if (doc_ != nullptr) xmlFreeDoc(doc_);
}

// Exactly one source is used: the file when fileName is given, otherwise the in-memory text, which
// is read with an empty base URL.
void TXmlDocument::Load(const std::string* fileName, std::string_view text) {
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (context == nullptr) {
    errorCode_ = -1;
    errorReason_ = "out of memory";
    return;
  }
  if (fileName != nullptr) {
    doc_ = xmlCtxtReadFile(context, NativePath(*fileName).c_str(), nullptr, kParseOptions);
  } else {
    doc_ = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), "", nullptr,
                             kParseOptions);
  }
  const xmlError* error = xmlCtxtGetLastError(context);
  // A tree can come back even though the parser recorded an error, so both cases count as failure.
  // Such a tree is freed so that a failed load never leaves a partial document behind.
  if (doc_ == nullptr || (error != nullptr && error->level >= XML_ERR_ERROR)) {
    // A missing or zero error code becomes -1, so ParseErrorCode() != 0 holds for every failed
    // load.
    errorCode_ = error != nullptr && error->code != 0 ? error->code : -1;
    std::string message =
        error != nullptr && error->message != nullptr ? error->message : "cannot be read";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
      message.pop_back();
    const int line = error != nullptr ? error->line : 0;
    // libxml keeps the column of the error in int2.
    const int column = error != nullptr ? error->int2 : 0;
    errorReason_ = Format("line %d, column %d: %s", {line, column, Utf8ToAnsi(message)});
    if (doc_ != nullptr) {
      xmlFreeDoc(doc_);
      doc_ = nullptr;
    }
  }
  // The context is freed on every path after its creation succeeds, and only after the error data
  // has been copied out of it.
  xmlFreeParserCtxt(context);
}

TXmlNode TXmlDocument::DocumentElement() const {
  return doc_ == nullptr ? nullptr : xmlDocGetRootElement(doc_);
}

TXmlNode TXmlDocument::SelectElement(std::string_view name) const {
  if (doc_ == nullptr) return nullptr;
  const std::string utf8 = AnsiToUtf8(name);
  if (!IsElementName(utf8)) return nullptr;
  xmlXPathContextPtr context = xmlXPathNewContext(doc_);
  if (context == nullptr) return nullptr;
  // For example, "Button1" becomes "(//Button1)[1]", which is the first such element in document
  // order at any depth.
  const std::string expression = "(//" + utf8 + ")[1]";
  xmlXPathObjectPtr result =
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context);
  TXmlNode node = nullptr;
  if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr &&
      result->nodesetval->nodeNr > 0)
    node = result->nodesetval->nodeTab[0];
  // The node pointer stays valid after the result is freed, because it points into the document
  // tree and not into the result.
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  return node;
}

bool TXmlDocument::SelectAttribute(std::string_view name, std::string_view attribute,
                                   std::string& value) const {
  TXmlNode node = SelectElement(name);
  if (node == nullptr) return false;
  const std::string attributeName = AnsiToUtf8(attribute);
  xmlAttr* found = xmlHasProp(node, reinterpret_cast<const xmlChar*>(attributeName.c_str()));
  // xmlHasProp can also return an attribute default declared in a DTD, which is not an attribute
  // node; only real attributes are accepted.
  if (found == nullptr || found->type != XML_ATTRIBUTE_NODE) return false;
  value = AttributeText(found);
  return true;
}

// The expression is evaluated as given, so the caller must quote any values inside it, for example
// with XPathLiteral.
bool TXmlDocument::SelectSingleNodeText(std::string_view xpath, std::string& text) const {
  if (doc_ == nullptr) return false;
  xmlXPathContextPtr context = xmlXPathNewContext(doc_);
  if (context == nullptr) return false;
  const std::string expression(xpath);
  xmlXPathObjectPtr result =
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context);
  bool found = false;
  // Results that are not node sets, such as count() or string(), and empty node sets give false
  // and leave text untouched.
  if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr &&
      result->nodesetval->nodeNr > 0) {
    // xmlNodeGetContent returns newly allocated text, which is freed right after conversion.
    xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
    text = FromXml(content);
    xmlFree(content);
    found = true;
  }
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  return found;
}

std::string XPathLiteral(std::string_view ansi) {
  const std::string utf8 = AnsiToUtf8(ansi);
  // Single quotes are preferred, and double quotes are used when the value holds a single quote
  // but no double quote.
  if (utf8.find('\'') == std::string::npos) return "'" + utf8 + "'";
  if (utf8.find('"') == std::string::npos) return "\"" + utf8 + "\"";
  // Both quote kinds are present here. The value is split at each single quote, and the quote is
  // re-added as "'" between the pieces. For example, It's "x" becomes concat('It', "'", 's "x"').
  std::string out = "concat(";
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type quote = utf8.find('\'', start);
    // When quote is npos, the length npos - start runs past the end, so substr takes the rest of
    // the value.
    out += "'" + utf8.substr(start, quote - start) + "'";
    if (quote == std::string::npos) break;
    out += ", \"'\", ";
    start = quote + 1;
  }
  return out + ")";
}

std::unique_ptr<TXmlDocument> XmlFromFile(const std::string& fileName) {
  auto document = std::make_unique<TXmlDocument>();
  document->Load(&fileName, {});
  return document;
}

std::unique_ptr<TXmlDocument> XmlFromText(std::string_view text) {
  auto document = std::make_unique<TXmlDocument>();
  document->Load(nullptr, text);
  return document;
}

// The same load as XmlFromText.
std::unique_ptr<TXmlDocument> XmlFromTextUnvalidated(std::string_view text) {
  return XmlFromText(text);
}

std::string XmlNodeName(TXmlNode node) {
  return node == nullptr ? std::string() : FromXml(node->name);
}

int XmlAttributeCount(TXmlNode node) {
  int count = 0;
  for (xmlAttr* a = AttributeAt(node, 0); a != nullptr; a = a->next) ++count;
  return count;
}

std::string XmlAttributeName(TXmlNode node, int index) {
  xmlAttr* attribute = AttributeAt(node, index);
  return attribute == nullptr ? std::string() : FromXml(attribute->name);
}

std::string XmlAttributeValue(TXmlNode node, int index) {
  xmlAttr* attribute = AttributeAt(node, index);
  if (attribute == nullptr) return {};
  return AttributeText(attribute);
}

// Only these three code pages have a language folder. Any other code page, the empty one included,
// gives an empty code.
std::string LanguageCodeOf(std::string_view codePage) {
  if (codePage == "936") return "CHS";
  if (codePage == "950") return "CHT";
  if (codePage == "437") return "ENG";
  return {};
}

std::string GetLangFolder(TDesignType designType) {
  std::string codePage, folder;
  if (designType == dtServer) {
    // A fresh configuration object is built on every call, so the registry and settings file are
    // read again each time.
    const TBatonIniS ini;
    codePage = ini.UICodePage();
    folder = ini.ServerPath();
  } else {
    const TBatonIniC ini;
    codePage = ini.UICodePage();
    folder = ini.ClientPath();
  }
  const std::string code = LanguageCodeOf(codePage);
  if (code.empty()) return {};
  // For example, a client path P with code page 950 gives P + "MultiLanguage\CHT\". The folder is
  // used only when it exists.
  const std::string langFolder = folder + "MultiLanguage\\" + code + "\\";
  return DirectoryExists(langFolder) ? langFolder : std::string();
}

std::string GetMessage(TDesignType designType, std::string_view section, std::string_view key,
                       std::string_view defaultText) {
  try {
    // When no language folder applies, the name is just "<section>.Lng", taken as given.
    const std::string fileName = GetLangFolder(designType) + std::string(section) + ".Lng";
    if (!FileExists(fileName)) return std::string(defaultText);
    const auto document = XmlFromFile(fileName);
    if (document->ParseErrorCode() != 0) return std::string(defaultText);
    std::string text;
    if (!document->SelectAttribute(key, "Msg", text)) return std::string(defaultText);
    return text;
  } catch (const std::exception&) {
    return std::string(defaultText);
  }
}

std::string GetMessageFmt(TDesignType designType, std::string_view section, std::string_view key,
                          std::string_view defaultText, std::span<const Variant> args) {
  const std::string text = GetMessage(designType, section, key, defaultText);
  try {
    return Format(text, args);
  } catch (const EConvertError&) {
    // When the default text was used already, formatting it again would fail the same way, so the
    // error goes to the caller. Other exception types always propagate.
    if (text == defaultText) throw;
    return Format(defaultText, args);
  }
}

std::string GetMessageFmt(TDesignType designType, std::string_view section, std::string_view key,
                          std::string_view defaultText, std::initializer_list<Variant> args) {
  return GetMessageFmt(designType, section, key, defaultText,
                       std::span<const Variant>(args.begin(), args.size()));
}

void SetPropValueIncludeSub(TObject& object, std::string_view path, std::string_view value) {
  const TPropRef ref = GetPropRef(object, path);
  const TPropInfo& info = *ref.Info;
  std::int64_t number = 0;
  // An enumeration or set named in a pack may carry blanks around the name.
  const bool byName =
      (info.Kind == tkEnumeration || info.Kind == tkSet) && !TryStrToInt64(value, number);
  SetPropValue(*ref.Instance, info.Name, byName ? Trim(value) : std::string(value));
}

bool CheckPersistentPropertyExist(const TPersistent* object, std::string_view name) {
  return CheckPropertyExist(object, name);
}

void SetPersistentStringProperty(TPersistent* object, std::string_view name,
                                 const std::string& value) {
  SetStringProperty(object, name, value);
}

}  // namespace nv
