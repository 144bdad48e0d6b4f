// Writing a database over the file it came from with the file's own text kept: only the values, nodes and
// arrays that differ are changed in place, so the file keeps its line layout, spacing, comments and spelling.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataIO.h"
#include "cv/DataManager.h"
#include "cv/TextBuffer.h"
#include "cv/XMLReader.h"

namespace
{
struct TextAttribute
{
    std::string key;
    std::string value; // as the reader gives it
    size_t begin = 0;  // the blank before the key
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    size_t end = 0; // after the closing quote
};

struct TextTag
{
    size_t begin = 0;
    size_t end = 0; // after '>'
    size_t attributesEnd = 0; // where a new attribute goes
    bool selfClosing = false;
    std::vector<TextAttribute> attributes;

    const TextAttribute* Find(const char* key) const
    {
        for (const TextAttribute& attribute : attributes)
        {
            if (attribute.key == key)
            {
                return &attribute;
            }
        }
        return nullptr;
    }
};

struct TextElement
{
    TextTag tag;
    size_t end = 0; // after the element's end
    std::string id;
    std::vector<TextElement> nodes; // an array's nodes
};

struct Edit
{
    size_t at;
    size_t length;
    std::string text;
};

// An attribute value as the reader decodes it: the backslash sequences, then the entities.
std::string Decoded(const std::string& raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != '\\' || i + 1 == raw.size())
        {
            out += raw[i];
            continue;
        }
        const char e = raw[++i];
        out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    }
    std::vector<char> text(out.begin(), out.end());
    text.push_back(0);
    DecodeXMLEntities(text.data());
    return text.data();
}

std::string Escaped(const char* value)
{
    TextBuffer out;
    XMLAppendEscapedAttributeValue(out, value != nullptr ? value : "");
    return std::string(out.CStr(), out.Length());
}

class Scanner
{
  public:
    explicit Scanner(const std::string& text) : text(text) {}

    // Blanks, comments and processing instructions passed over.
    void SkipFiller()
    {
        for (;;)
        {
            while (at < text.size() && strchr(" \t\r\n", text[at]) != nullptr)
            {
                ++at;
            }
            if (Starts("<!--"))
            {
                size_t close = text.find("-->", at);
                at = close == std::string::npos ? text.size() : close + 3;
            }
            else if (Starts("<?"))
            {
                size_t close = text.find("?>", at);
                at = close == std::string::npos ? text.size() : close + 2;
            }
            else
            {
                return;
            }
        }
    }

    bool Starts(const char* what) const { return text.compare(at, strlen(what), what) == 0; }

    // The start tag of `name` at the cursor, read up to its '>'.
    bool Tag(const char* name, TextTag* tag)
    {
        const std::string open = std::string("<") + name;
        if (!Starts(open.c_str()) || at + open.size() >= text.size() ||
            strchr(" \t\r\n/>", text[at + open.size()]) == nullptr)
        {
            return false;
        }
        tag->begin = at;
        at += open.size();
        tag->attributesEnd = at;
        for (;;)
        {
            const size_t blank = at;
            while (at < text.size() && strchr(" \t\r\n", text[at]) != nullptr)
            {
                ++at;
            }
            if (Starts("/>") || Starts(">"))
            {
                tag->selfClosing = Starts("/>");
                at += tag->selfClosing ? 2 : 1;
                tag->end = at;
                return true;
            }
            TextAttribute attribute;
            attribute.begin = blank;
            const size_t keyBegin = at;
            while (at < text.size() && strchr(" \t\r\n=/>\"", text[at]) == nullptr)
            {
                ++at;
            }
            if (at == keyBegin || at + 1 >= text.size() || text[at] != '=' || text[at + 1] != '"')
            {
                return false;
            }
            attribute.key = text.substr(keyBegin, at - keyBegin);
            at += 2;
            attribute.valueBegin = at;
            while (at < text.size() && !(text[at] == '"' && !Escaped(at)))
            {
                ++at;
            }
            if (at >= text.size())
            {
                return false;
            }
            attribute.valueEnd = at;
            attribute.value = Decoded(text.substr(attribute.valueBegin, at - attribute.valueBegin));
            attribute.end = ++at;
            tag->attributesEnd = at;
            tag->attributes.push_back(attribute);
        }
    }

    // An end tag "</name>" at the cursor.
    bool EndTag(const char* name)
    {
        const std::string close = std::string("</") + name;
        if (!Starts(close.c_str()))
        {
            return false;
        }
        size_t end = text.find('>', at);
        if (end == std::string::npos)
        {
            return false;
        }
        at = end + 1;
        return true;
    }

    size_t at = 0;

  private:
    // A quote after an odd number of backslashes belongs to the value.
    bool Escaped(size_t quote) const
    {
        size_t slashes = 0;
        while (quote > slashes && text[quote - slashes - 1] == '\\')
        {
            ++slashes;
        }
        return slashes % 2 == 1;
    }

    const std::string& text;
};

// The arrays of a database file and their nodes, with where each lies in the text; false for a text of
// another form (node texts, CDATA, arrays without id), which is then written whole.
bool ReadLayout(const std::string& text, std::vector<TextElement>* arrays, size_t* rootEnd)
{
    Scanner scan(text);
    TextTag root;
    scan.SkipFiller();
    if (!scan.Tag("root", &root) || root.selfClosing)
    {
        return false;
    }
    for (;;)
    {
        scan.SkipFiller();
        if (scan.Starts("</root"))
        {
            *rootEnd = scan.at;
            return true;
        }
        TextElement array;
        if (!scan.Tag("array", &array.tag))
        {
            return false;
        }
        const TextAttribute* id = array.tag.Find("id");
        if (id == nullptr)
        {
            return false;
        }
        array.id = id->value;
        while (!array.tag.selfClosing)
        {
            scan.SkipFiller();
            if (scan.EndTag("array"))
            {
                break;
            }
            TextElement node;
            if (!scan.Tag("node", &node.tag))
            {
                return false;
            }
            if (!node.tag.selfClosing)
            {
                // Only an empty body: a node with text is written whole.
                scan.SkipFiller();
                if (!scan.EndTag("node"))
                {
                    return false;
                }
            }
            node.end = scan.at;
            const TextAttribute* nodeId = node.tag.Find("id");
            node.id = nodeId != nullptr ? nodeId->value : "";
            array.nodes.push_back(node);
        }
        array.end = scan.at;
        arrays->push_back(array);
    }
}

// The whole lines an element stands on when nothing else does; else the element alone.
void WholeLines(const std::string& text, size_t* begin, size_t* end)
{
    size_t lineStart = *begin;
    while (lineStart > 0 && (text[lineStart - 1] == ' ' || text[lineStart - 1] == '\t'))
    {
        --lineStart;
    }
    size_t lineEnd = *end;
    while (lineEnd < text.size() && (text[lineEnd] == ' ' || text[lineEnd] == '\t' || text[lineEnd] == '\r'))
    {
        ++lineEnd;
    }
    if ((lineStart == 0 || text[lineStart - 1] == '\n') && (lineEnd == text.size() || text[lineEnd] == '\n'))
    {
        *begin = lineStart;
        *end = lineEnd < text.size() ? lineEnd + 1 : lineEnd;
    }
}

// The blanks that start the line `at` is on.
std::string IndentOf(const std::string& text, size_t at)
{
    size_t lineStart = at;
    while (lineStart > 0 && text[lineStart - 1] != '\n')
    {
        --lineStart;
    }
    size_t blankEnd = lineStart;
    while (blankEnd < text.size() && (text[blankEnd] == ' ' || text[blankEnd] == '\t'))
    {
        ++blankEnd;
    }
    return text.substr(lineStart, blankEnd - lineStart);
}

// After the line `at` is on.
size_t AfterLine(const std::string& text, size_t at)
{
    size_t newline = text.find('\n', at);
    return newline == std::string::npos ? text.size() : newline + 1;
}

std::string NodeText(const DMNode* node)
{
    if (node->GetNumberOfValues() == 0)
    {
        return "<node></node>";
    }
    std::string out = "<node";
    for (int v = 0; v < node->GetNumberOfValues(); ++v)
    {
        out += std::string(" ") + node->GetValueKeyByIndex(v) + "=\"" + Escaped(node->GetValueByIndex(v)) + "\"";
    }
    return out + " />";
}

bool HasText(const DMNode* node)
{
    return node->GetValue("DATA") != nullptr || node->GetValue("CDATA") != nullptr;
}

// The edits that give a tag the values `count` pairs from `key`/`value` say, `skipped` (a tag's own id) left.
template <typename KeyAt, typename ValueAt, typename Find>
void EditTag(const TextTag& tag, int count, KeyAt keyAt, ValueAt valueAt, Find find, const char* skipped,
             std::vector<Edit>* edits)
{
    for (const TextAttribute& attribute : tag.attributes)
    {
        if (skipped != nullptr && attribute.key == skipped)
        {
            continue;
        }
        const char* now = find(attribute.key.c_str());
        if (now == nullptr)
        {
            edits->push_back({attribute.begin, attribute.end - attribute.begin, ""});
        }
        else if (attribute.value != now)
        {
            edits->push_back({attribute.valueBegin, attribute.valueEnd - attribute.valueBegin, Escaped(now)});
        }
    }
    std::string added;
    for (int v = 0; v < count; ++v)
    {
        const char* key = keyAt(v);
        if ((skipped == nullptr || strcmp(key, skipped) != 0) && tag.Find(key) == nullptr)
        {
            added += std::string(" ") + key + "=\"" + Escaped(valueAt(v)) + "\"";
        }
    }
    if (!added.empty())
    {
        edits->push_back({tag.attributesEnd, 0, added});
    }
}

const DMNode* NthNodeWithId(const DMArray* array, const std::string& id, int k, std::vector<bool>* used)
{
    for (int n = 0; array != nullptr && n < array->GetNumberOfNodes(); ++n)
    {
        const DMNode* node = array->GetNodeByIndex(n);
        if (id == (node->GetId() != nullptr ? node->GetId() : "") && k-- == 0)
        {
            (*used)[n] = true;
            return node;
        }
    }
    return nullptr;
}

// `text` with what `database` says differently put in place; false when the text is of a form this does not
// follow or the database holds what it cannot place (texts of nodes, arrays without id).
bool PatchLayout(const std::string& text, const DMDatabase& database, std::string* out)
{
    std::vector<TextElement> arrays;
    size_t rootEnd = 0;
    if (!ReadLayout(text, &arrays, &rootEnd))
    {
        return false;
    }
    std::vector<Edit> edits;
    std::vector<bool> arrayUsed(arrays.size(), false);
    for (int a = 0; a < database.GetNumberOfArrays(); ++a)
    {
        const DMArray* array = database.GetArrayByIndex(a);
        if (array->GetId() == nullptr)
        {
            return false;
        }
        TextElement* shown = nullptr;
        for (size_t t = 0; t < arrays.size() && shown == nullptr; ++t)
        {
            if (!arrayUsed[t] && arrays[t].id == array->GetId())
            {
                arrayUsed[t] = true;
                shown = &arrays[t];
            }
        }
        for (int n = 0; n < array->GetNumberOfNodes(); ++n)
        {
            if (HasText(array->GetNodeByIndex(n)))
            {
                return false;
            }
        }
        if (shown == nullptr)
        {
            // A new array goes before the end of the root, laid out as the writer lays one out.
            std::string added = "\t<array id=\"" + Escaped(array->GetId()) + "\"";
            for (int v = 0; v < array->GetNumberOfValues(); ++v)
            {
                added += std::string(" ") + array->GetValueKeyByIndex(v) + "=\"" +
                         Escaped(array->GetValueByIndex(v)) + "\"";
            }
            added += ">\n";
            for (int n = 0; n < array->GetNumberOfNodes(); ++n)
            {
                added += "\t\t" + NodeText(array->GetNodeByIndex(n)) + "\n";
            }
            edits.push_back({rootEnd, 0, added + "\t</array>\n"});
            continue;
        }
        if (shown->tag.selfClosing && array->GetNumberOfNodes() > 0)
        {
            return false;
        }
        EditTag(
            shown->tag, array->GetNumberOfValues(), [array](int v) { return array->GetValueKeyByIndex(v); },
            [array](int v) { return array->GetValueByIndex(v); },
            [array](const char* key) { return array->GetValue(key); }, "id", &edits);
        std::vector<bool> nodeUsed(array->GetNumberOfNodes(), false);
        for (size_t t = 0; t < shown->nodes.size(); ++t)
        {
            const TextElement& node = shown->nodes[t];
            int k = 0;
            for (size_t before = 0; before < t; ++before)
            {
                k += shown->nodes[before].id == node.id ? 1 : 0;
            }
            const DMNode* now = NthNodeWithId(array, node.id, k, &nodeUsed);
            if (now == nullptr)
            {
                size_t begin = node.tag.begin;
                size_t end = node.end;
                WholeLines(text, &begin, &end);
                edits.push_back({begin, end - begin, ""});
                continue;
            }
            EditTag(
                node.tag, now->GetNumberOfValues(), [now](int v) { return now->GetValueKeyByIndex(v); },
                [now](int v) { return now->GetValueByIndex(v); },
                [now](const char* key) { return now->GetValue(key); }, nullptr, &edits);
        }
        // New nodes follow the array's last node, each on a line of its own with the indentation of the nodes.
        std::string added;
        const size_t insertAt =
            shown->nodes.empty() ? AfterLine(text, shown->tag.end) : AfterLine(text, shown->nodes.back().end);
        const std::string indent = shown->nodes.empty() ? IndentOf(text, shown->tag.begin) + "\t"
                                                        : IndentOf(text, shown->nodes.back().tag.begin);
        for (int n = 0; n < array->GetNumberOfNodes(); ++n)
        {
            if (!nodeUsed[n])
            {
                added += indent + NodeText(array->GetNodeByIndex(n)) + "\n";
            }
        }
        if (!added.empty())
        {
            edits.push_back({insertAt, 0, added});
        }
    }
    for (size_t t = 0; t < arrays.size(); ++t)
    {
        if (!arrayUsed[t])
        {
            size_t begin = arrays[t].tag.begin;
            size_t end = arrays[t].end;
            WholeLines(text, &begin, &end);
            edits.push_back({begin, end - begin, ""});
        }
    }
    // From the end backwards, so that the places of the edits before stay true; at one place, removals first.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    *out = text;
    for (const Edit& edit : edits)
    {
        out->replace(edit.at, edit.length, edit.text);
    }
    return true;
}
} // namespace

bool DMDatabase::SaveKeepingLayout(const char* path, const char* layoutFrom)
{
    uint8_t* data = nullptr;
    uint64_t size = 0;
    std::string patched;
    bool patchedOk = false;
    if (layoutFrom != nullptr && DataReadFile(layoutFrom, &data, &size))
    {
        patchedOk = PatchLayout(std::string((const char*)data, (size_t)size), *this, &patched);
        free(data);
    }
    if (!patchedOk)
    {
        return Save(path, 0);
    }
    if (path == nullptr || strlen(path) <= 3)
    {
        return false;
    }
    if (DataWriteFileAtomic(path, patched.data(), patched.size()) != DATA_WRITE_OK)
    {
        DataReport(1, "DMDatabase::SaveKeepingLayout: writing '%s' failed; the previous file is kept.", path);
        return false;
    }
    return true;
}
