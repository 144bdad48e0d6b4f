// The file form of a database: loading by extension, the root/array/node structure, and the XML writer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "DataIO.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/ScrambledContainer.h"
#include "cv/XMLReader.h"

namespace
{
// Turns database files into arrays of nodes and back. Load picks the format by extension; XML from
// a file or from memory ends in ParseXML, which pulls records from an XMLReader one by one and
// accepts only a root holding arrays that hold nodes. SaveToMemory is the reverse and writes only
// what that reader can take back, which is why the key checks and the CDATA choice depend on the
// database's variant. Save and SaveToFile put the resulting text on disk, optionally scrambled.
const char* RecordName(const XMLElement* element)
{
    return element != nullptr && element->name != nullptr ? element->name : "null";
}

// Matches nothing for a missing record or a text record, whose name is null, so the parser can ask
// before it checks for either.
bool IsName(const XMLElement* element, const char* name)
{
    return element != nullptr && element->name != nullptr && strcmp(element->name, name) == 0;
}

bool HasExtension(const char* path, const char* extension)
{
    // Only the last four characters are compared, so the extension passed must be four long with
    // its dot; case does not matter, and "A.XML" counts as ".xml".
    size_t length = strlen(path);
    return length >= 4 && strcasecmp(path + length - 4, extension) == 0;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The writer's own rule for keys.
bool IsValidKey(const char* key, DMVariant variant)
{
    if (key == nullptr || !IsLetter(key[0]))
    {
        return false;
    }
    for (const char* c = key + 1; *c != 0; ++c)
    {
        // This set differs from the one in IsReadableKey: here the framework allows '-' but not
        // '.', there '.' but not '-'. SaveToMemory therefore has to ask both.
        bool extra =
            variant == DM_VARIANT_ENGINE ? (*c == '-' || *c == '.' || *c == '_') : (*c == '_' || *c == '-');
        if (!IsLetter(*c) && !IsDigit(*c) && !extra)
        {
            return false;
        }
    }
    return true;
}

// Whether the reader of the same instance accepts the key; a key it refuses would make the file unreadable.
bool IsReadableKey(const char* key, DMVariant variant)
{
    // An empty name merges with the value before it when read back.
    if (key == nullptr || key[0] == 0)
    {
        return false;
    }
    for (const char* c = key; *c != 0; ++c)
    {
        bool extra = variant == DM_VARIANT_ENGINE ? (*c == '-' || *c == '.' || *c == ':' || *c == '_')
                                                  : (*c == '_' || *c == '.');
        // A digit is accepted anywhere but in first place: "a1" passes, "1a" does not.
        if (!IsLetter(*c) && !(IsDigit(*c) && c != key) && !extra)
        {
            return false;
        }
    }
    return true;
}

void AppendAttribute(TextBuffer& out, const char* key, const char* value)
{
    // The key goes out as it is, without escaping, so a caller must have checked it with
    // IsReadableKey or pass a fixed one.
    out.Append(key);
    out.Append("=\"");
    XMLAppendEscapedAttributeValue(out, value);
    out.Append("\"");
}

// Text between tags is not decoded by the reader: texts it would cut or drop go into a CDATA section. The
// framework also puts '&' there, so that its files stay well-formed XML; the engine, whose reader gives
// CDATA back under a key of its own, only does so when the text could not be read otherwise.
bool NeedsCdata(const char* text, DMVariant variant)
{
    bool onlySpace = true;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c == '<' || *c == '>' || *c == '"' || (*c == '!' && strncmp(c + 1, "[CDATA[", 7) == 0) ||
            (*c == '&' && variant == DM_VARIANT_FRAMEWORK))
        {
            return true;
        }
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
        {
            onlySpace = false;
        }
    }
    // Still true for an empty text, so "" and " \n" both get a CDATA section.
    return onlySpace;
}

void AppendCdata(TextBuffer& out, const char* text, const DMNode* node, const DMArray* array)
{
    out.Append("<![CDATA[");
    const char* run = text;
    const char* end;
    while ((end = strstr(run, "]]>")) != nullptr)
    {
        // A CDATA section cannot hold its own end; the '>' is dropped so that the file stays readable.
        DataReport(1, "DMDatabase: text of node '%s' in array '%s' holds ']]>', written as ']]'.",
                   node->GetId() ? node->GetId() : "null", array->GetId() ? array->GetId() : "null");
        out.Append(run, (size_t)(end - run) + 2);
        run = end + 3;
    }
    out.Append(run);
    out.Append("]]>");
}
} // namespace

bool DMDatabase::Load(const char* path)
{
    // The name is stored before anything is read and stays when loading fails, so a later Reload
    // can try the same file again. Arrays already in the database are not removed here; loaded
    // ones are added to them.
    SetName(path);
    if (name == nullptr || strlen(name) <= 3)
    {
        return false;
    }
    if (HasExtension(name, ".csv"))
    {
        return LoadCSV(name);
    }
    if (HasExtension(name, ".xml") || HasExtension(name, ".dat"))
    {
        return LoadXMLFileWithRetry(name);
    }
    DataReport(1, "Unknown database file type '%s'. Supported formats are: .csv .xml", name);
    return false;
}

bool DMDatabase::LoadXMLFile(const char* path)
{
    XMLReader reader(variant);
    if (!reader.OpenFile(path))
    {
        // Only the framework reports here; the engine tells the user through the popup in
        // LoadXMLFileWithRetry.
        if (variant == DM_VARIANT_FRAMEWORK)
        {
            // A file that is there but cannot be read says so: the player may still have a copy to save.
            bool exists = path != nullptr && CV_File_FileExists(path);
            DataReport(1, exists ? "XML database file '%s' is damaged!" : "XML database file '%s' not found!",
                       path ? path : "");
        }
        return false;
    }
    bool ok = ParseXML(reader);
    reader.Close();
    return ok;
}

bool DMDatabase::LoadXMLFileWithRetry(const char* path)
{
    if (variant != DM_VARIANT_ENGINE)
    {
        return LoadXMLFile(path);
    }
    char question[1024];
    snprintf(question, sizeof(question), "CANCEL_TRY_CONTINUE,Failed to load XML file '%s'.",
             path ? path : "");
    // The file is opened and parsed afresh on each round, so a file corrected in the meantime
    // loads. A structure error leads to the popup just as a missing file does. No answer, or one
    // other than "TRY_AGAIN", gives up.
    for (;;)
    {
        if (LoadXMLFile(path))
        {
            return true;
        }
        const char* answer = DataCallExtension("ShowPopup", question);
        if (answer == nullptr || strcmp(answer, "TRY_AGAIN") != 0)
        {
            return false;
        }
    }
}

bool DMDatabase::LoadFromMemory(const void* data, uint64_t size)
{
    // The database's name is not touched, so data loaded this way does not become the target of
    // Reload.
    XMLReader reader(variant);
    if (!reader.OpenMemory(data, size))
    {
        DataReport(1, "XML database file loaded from memory is invalid!");
        return false;
    }
    bool ok = ParseXML(reader);
    reader.Close();
    return ok;
}

void DMDatabase::Reload()
{
    if (name == nullptr || name[0] == 0)
    {
        return;
    }
    // Load only adds arrays, so the old ones have to go first or each would be there twice. When
    // the load then fails the old contents are not brought back.
    RemoveAllArrays();
    Load(name);
}

bool DMDatabase::ParseXML(XMLReader& reader)
{
    uint32_t start = DataGetTime();
    const char* file = reader.GetFileName();
    // The engine's reader marks the text of a CDATA section with this key, and the node keeps it
    // under that key; for the framework only "DATA" is a node's text.
    const char* dataKey = variant == DM_VARIANT_ENGINE ? "CDATA" : nullptr;

    XMLElement* record = reader.NextElement();
    // A self-closing root is refused as well, so a database without arrays has to be written as a
    // start tag and an end tag, as SaveToMemory does.
    if (!IsName(record, "root") || record->closing)
    {
        DataReport(
            1,
            "DataManager: XML database needs to be contained within 'root' block (not expecting '%s'). "
            "'%s' is invalid.",
            RecordName(record), file);
        return false;
    }

    int nodeNumber = 0;
    // Half a file is never left behind: an error after the root tag empties the database,
    // including arrays it held before this load. Errors found at the root tag itself return before
    // anything is changed.
    auto fail = [this]()
    {
        RemoveAllArrays();
        return false;
    };

    for (;;)
    {
        record = reader.NextElement();
        if (record == nullptr)
        {
            DataReport(1, "DataManager: XML database needs to end with root block closing. '%s' is invalid.",
                       file);
            return fail();
        }
        if (IsName(record, "root") && record->closing)
        {
            if (reader.NextElement() != nullptr)
            {
                DataReport(1, "DataManager: No blocks can exist after </root>. '%s' is invalid.", file);
                return fail();
            }
            if (variant == DM_VARIANT_FRAMEWORK)
            {
                int nodes = 0;
                for (DMArray* array : arrays)
                {
                    nodes += array->GetNumberOfNodes();
                }
                DataDeveloperPrint("%d Arrays loaded with total %d nodes from '%s' in %d msecs.",
                                   arrays.count, nodes, name != nullptr && name[0] != 0 ? name : "?",
                                   (int)(DataGetTime() - start));
            }
            return true;
        }
        // The inner loop takes the end tag of the array it reads, so what arrives here is an end
        // tag on its own or a self-closing array; neither makes a DMArray.
        if (IsName(record, "array") && record->closing)
        {
            continue;
        }
        if (!IsName(record, "array"))
        {
            DataReport(
                1, "DataManager: root/array/node structure violated. '%s' is not 'array'. '%s' is invalid.",
                RecordName(record), file);
            return fail();
        }

        // Made without an id because the id is one of the tag's attributes and is set with the
        // others below.
        DMArray* array = CreateArray(nullptr);
        for (int i = 0; i < record->attributeCount; ++i)
        {
            array->SetValue(record->attributeNames[i], record->attributeValues[i]);
        }

        // From here on the loop reads one record ahead: at the top of each pass, record is the
        // first one not yet handled. A branch that goes round again must leave it so, or a node is
        // skipped or taken twice.
        record = reader.NextElement();
        for (;;)
        {
            if (record == nullptr)
            {
                DataReport(1, "DataManager: File '%s' ends unexpectedly. Not loaded.", file);
                return fail();
            }
            if (IsName(record, "array") && !record->closing)
            {
                DataReport(1,
                           "DataManager: File '%s' has enclosing arrays which is not supported. Not loaded.",
                           file);
                return fail();
            }
            // A start tag was refused just above, so this one closes the current array.
            if (IsName(record, "array"))
            {
                break;
            }
            if (!IsName(record, "node"))
            {
                DataReport(
                    1,
                    "DataManager: in '%s' is expecting to find two types of elements inside root: 'array' "
                    "and 'node'. '%s' is not one of them.",
                    file, RecordName(record));
                return fail();
            }

            DMNode* node =
                AddStoredNode(array, record->attributeNames, record->attributeValues, record->attributeCount);
            ++nodeNumber;
            // Copied now, and the node stored before it, because the next call to NextElement
            // invalidates the record.
            bool selfClosing = record->closing;

            record = reader.NextElement();
            if (record == nullptr)
            {
                DataReport(1, "DataManager: error parsing file '%s' after node #%d with id '%s'.", file,
                           nodeNumber, node->GetId() ? node->GetId() : "null");
                return fail();
            }
            // Text between the tags comes as a record without a name and with a single attribute,
            // whose key tells the kind of text. It is appended after the node's attributes, so it
            // becomes the last value.
            if (record->name == nullptr && record->attributeCount == 1 &&
                (strcmp(record->attributeNames[0], "DATA") == 0 ||
                 (dataKey != nullptr && strcmp(record->attributeNames[0], dataKey) == 0)))
            {
                node->AppendValue(record->attributeNames[0], record->attributeValues[0]);
                // The record after the text closes the node.
                reader.NextElement();
                record = reader.NextElement();
                continue;
            }
            // A self-closing node also has closing set, so the attribute count tells the two
            // apart: "</node>" has none and ends the current node, while "<node id=\"b\"/>" has
            // one and is the next node.
            if (IsName(record, "node") && record->closing && record->attributeCount == 0)
            {
                record = reader.NextElement();
                continue;
            }
            // After a self-closing node the record already read belongs to what follows, a sibling
            // or the array's end, and the next pass handles it without reading further. After a
            // start tag it would have had to be text or the end tag.
            if (!selfClosing)
            {
                DataReport(
                    1,
                    "DataManager: error parsing file '%s' after node #%d with id '%s'. Basic root/array/node "
                    "structure violated.",
                    file, nodeNumber, node->GetId() ? node->GetId() : "null");
                return fail();
            }
        }
    }
}

TextBuffer* DMDatabase::SaveToMemory() const
{
    // The caller owns the buffer and must delete it.
    TextBuffer* out = new TextBuffer();
    const bool engine = variant == DM_VARIANT_ENGINE;
    out->Append("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n");
    out->Append("<root>\n");
    for (const DMArray* array : arrays)
    {
        out->Append("\n\t<array");
        // An array without id (a CSV table) is written without the attribute, so that it reads back so.
        if (array->GetId() != nullptr)
        {
            out->Append(" ");
            AppendAttribute(*out, "id", array->GetId());
        }
        for (const DMValue& v : array->values)
        {
            if (!IsReadableKey(v.key, variant))
            {
                DataReport(1, "DMDatabase: invalid value key '%s'. Key names need to start with a-z or A-Z.",
                           v.key ? v.key : "");
                continue;
            }
            out->Append(" ");
            AppendAttribute(*out, v.key, v.value);
        }
        out->Append(">\n");

        for (const DMNode* node : array->nodes)
        {
            const int n = node->values.count;
            if (n == 0)
            {
                // "<node />" reads back as the end tag of a node before it and would be lost.
                out->Append("\t\t<node></node>\n");
                continue;
            }
            // All values count here, also a text that is not written as an attribute. With a limit
            // of 4, a node with 4 values stays on one line and one with 5 gets a line per
            // attribute.
            const bool oneLine = n <= attributeLineLimit;
            const char* text = nullptr;
            bool anyCdata = false;
            int written = 0;
            out->Append("\t\t<node ");
            for (int i = 0; i < n; ++i)
            {
                const DMValue& v = node->values[i];
                // The text is set aside because it belongs after the tag is closed, wherever it
                // stands among the values. Should a node hold several, the last one is written.
                if (v.key != nullptr && strcmp(v.key, "DATA") == 0)
                {
                    text = v.value;
                    continue;
                }
                // Forced into a CDATA section even when plain text would do, so that the engine
                // reads it back under "CDATA" and not "DATA". For the framework this key is an
                // ordinary attribute.
                if (engine && v.key != nullptr && strcmp(v.key, "CDATA") == 0)
                {
                    text = v.value;
                    anyCdata = true;
                    continue;
                }
                // A key that breaks the writer's rule is reported, yet still written if the reader
                // takes it: "_x" is reported and kept, "1x" is reported and left out.
                if (!IsValidKey(v.key, variant))
                {
                    if (engine)
                    {
                        DataReport(
                            1,
                            "DMDatabase: invalid value key '%s' in node '%s' of array '%s'. Key names need "
                            "to start with a-z or A-Z.",
                            v.key ? v.key : "", node->GetId() ? node->GetId() : "null",
                            array->GetId() ? array->GetId() : "null");
                    }
                    else
                    {
                        DataReport(
                            1, "DMDatabase: invalid value key '%s'. Key names need to start with a-z or A-Z.",
                            v.key ? v.key : "");
                    }
                    // Written all the same unless the reader would refuse it and with it the whole file.
                    if (!IsReadableKey(v.key, variant))
                    {
                        continue;
                    }
                }
                else if (!IsReadableKey(v.key, variant))
                {
                    DataReport(1,
                               "DMDatabase: invalid value key '%s'. Key names need to start with a-z or A-Z.",
                               v.key);
                    continue;
                }
                AppendAttribute(*out, v.key, v.value);
                // The blanks after an attribute already prepare the next line: one space deeper
                // for another attribute, level with "<node" after the last value so that the
                // closing "/>" lines up.
                out->Append(oneLine ? " " : (i == n - 1 ? "\n\t\t" : "\n\t\t "));
                // Counted apart from n because texts and refused keys add no attribute; the
                // closing form below depends on it.
                ++written;
            }
            // A "DATA" value that is null writes no body at all, while a null "CDATA" value still
            // writes an empty section, so its key is there when read back.
            if (text != nullptr || anyCdata)
            {
                const char* body = text != nullptr ? text : "";
                out->Append(">");
                if (anyCdata || NeedsCdata(body, variant))
                {
                    AppendCdata(*out, body, node, array);
                }
                else
                {
                    out->Append(body);
                }
                out->Append("</node>\n");
            }
            else
            {
                // Without attributes the self-closing form would read back as an end tag.
                out->Append(written > 0 ? "/>\n" : "></node>\n");
            }
            if (!oneLine)
            {
                out->Append("\n");
            }
        }
        out->Append("\t</array>\n");
    }
    out->Append("</root>\n");
    return out;
}

bool DMDatabase::Save(const char* path, int flags)
{
    if (path == nullptr || strlen(path) <= 3)
    {
        return false;
    }
    // Only this entry point checks the extension; SaveToFile writes to whatever path it is given,
    // which is the way to save under another ending such as ".dat".
    if (!HasExtension(path, ".xml"))
    {
        DataReport(1, "Unknown database file type '%s'.\nSupported formats are: .csv .xml", path);
        return false;
    }
    return SaveToFile(path, flags);
}

bool DMDatabase::SaveToFile(const char* path, int flags)
{
    if (path == nullptr)
    {
        return false;
    }
    TextBuffer* text = SaveToMemory();
    // Points into the text buffer, which therefore has to live until the write below is done.
    const void* bytes = text->CStr();
    uint64_t size = text->Length();
    uint8_t* scrambled = nullptr;
    if ((flags & DM_SAVE_SCRAMBLED) != 0)
    {
        // The limit leaves room for the header within 32 bits: up to 4294967295 - 22 = 4294967273
        // bytes of text are accepted. A larger text takes the same path as a failed allocation.
        scrambled =
            size <= 0xFFFFFFFFull - kScrambleHeaderSize ? ScrambleContainer(bytes, (uint32_t)size) : nullptr;
        if (scrambled == nullptr)
        {
            // The old file stays as it was rather than being replaced by nothing.
            DataReport(1, "DMDatabase::SaveToFile: not enough memory to write '%s'.", path);
            delete text;
            return false;
        }
        bytes = scrambled;
        // The container is longer than the text by its header, so 100 bytes of text make 122 bytes
        // to write.
        size += kScrambleHeaderSize;
    }
    DataWriteResult result = DataWriteFileAtomic(path, bytes, size);
    // Both buffers go before the result is looked at, so the returns below have nothing to
    // release. Without scrambling the pointer is null and free does nothing.
    free(scrambled);
    delete text;
    if (result == DATA_WRITE_OPEN_FAILED)
    {
        // Only a path without a scheme is told what a path must be; a path with one could not be opened
        // for another reason (permission, a missing folder).
        if (strstr(path, "://") != nullptr)
        {
            DataReport(1, "Unable to open file '%s' for writing.", path);
        }
        else
        {
            DataReport(
                1,
                "Unable to open file '%s' for writing. The filename needs to be absolute file system target "
                "such as res://data/file.xml.",
                path);
        }
        return false;
    }
    if (result != DATA_WRITE_OK)
    {
        DataReport(1, "DMDatabase::SaveToFile: writing '%s' failed; the previous file is kept.", path);
        return false;
    }
    return true;
}
