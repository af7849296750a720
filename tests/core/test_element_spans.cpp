// Finding the top-level objects of a store document without parsing it.
#include "core/element_spans.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessomir;

namespace {

// The spans as the texts they cover; the bytes get the spare bytes the finder may read.
std::vector<std::string> spans_of(const std::string& document, int threads) {
    std::string padded = document;
    padded.append(kSpareBytes, ' ');
    const BytesInMemory bytes(padded.data(), document.size());
    std::vector<std::string> out;
    for (const ElementSpan& span : find_element_spans(bytes, threads)) {
        out.push_back(document.substr(span.begin, span.end - span.begin));
    }
    return out;
}

using Texts = std::vector<std::string>;

TEST(ElementSpans, TheObjectsOfTheStoresLayout) {
    const struct {
        const char* name;
        std::string document;
        Texts spans;
    } cases[] = {
        {"written_by_the_store",
         "[\n  {\n    \"a\": {\n      \"b\": 1\n    },\n    \"c\": [\n      {}\n    ]\n  },\n  {\n    \"d\": 2\n  },\n  "
         "{}\n]",
         {"{\n    \"a\": {\n      \"b\": 1\n    },\n    \"c\": [\n      {}\n    ]\n  }", "{\n    \"d\": 2\n  }", "{}"}},
        {"windows_line_ends", "[\r\n  {\r\n    \"a\": 1\r\n  },\r\n  {\r\n    \"b\": 2\r\n  }\r\n]\r\n",
         {"{\r\n    \"a\": 1\r\n  }", "{\r\n    \"b\": 2\r\n  }"}},
        {"whitespace_around", " \n[ {\n  },\n\n  {} ] \n\t", {"{\n  }", "{}"}},
        // Line breaks inside strings are escapes, never a raw byte, so no text can look like an end.
        {"escaped_line_breaks_in_text", "[\n  {\"t\": \"\\n  },\\n  {\"\n  },\n  {}\n]",
         {"{\"t\": \"\\n  },\\n  {\"\n  }", "{}"}},
        // Deeper levels indent further: only the line of exactly two spaces ends an object.
        {"deeper_closing_lines", "[\n  {\n    \"s\": [\n    {\n    },\n    {}\n    ]\n  },\n  {}\n]",
         {"{\n    \"s\": [\n    {\n    },\n    {}\n    ]\n  }", "{}"}},
        // Not the layout: one span, or none, and the document is read whole.
        {"one_object", "[\n  {\n    \"a\": 1\n  }\n]", {}},
        {"one_line", "[{\"a\": 1}, {\"b\": 2}]", {}},
        {"empty_array", "[]", {}},
        {"not_an_array", "{\n  },\n  {}", {}},
        {"first_element_not_an_object", "[\n  1,\n  {\n  },\n  {}\n]", {}},
        {"content_after_the_array", "[\n  {\n  },\n  {}\n] x", {}},
        {"unclosed_array", "[\n  {\n  },\n  {}\n", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int threads : {1, 2, 5}) {
            EXPECT_EQ(spans_of(c.document, threads), c.spans) << threads << " threads";
        }
    }
}

// A guess, not a check: a document of the layout that is not well-formed still splits, and the
// reader's parse of each span is what rejects it.
TEST(ElementSpans, MalformedObjectsStillSplit) {
    EXPECT_EQ(spans_of("[\n  {\"a\": \n  },\n  {x}\n]", 1), (Texts{"{\"a\": \n  }", "{x}"}));
}

// Parts of the scan meet anywhere, also inside the pattern that ends an object.
TEST(ElementSpans, EveryThreadCountFindsTheSameObjects) {
    std::string document = "[\n";
    Texts objects;
    for (int i = 0; i < 300; ++i) {
        const std::string object = "{\n    \"n\": " + std::to_string(i) + ",\n    \"t\": \"" + std::string(i % 17, 'x') + "\"\n  }";
        document += (i ? ",\n  " : "  ") + object;
        objects.push_back(object);
    }
    document += "\n]";
    for (const int threads : {1, 2, 3, 7, 8, 64}) {
        EXPECT_EQ(spans_of(document, threads), objects) << threads << " threads";
    }
}

}  // namespace
