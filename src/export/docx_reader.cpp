// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/docx_reader.h"

#include "core/error.h"
#include "core/file_io.h"
#include "export/docx_package.h"

#include <QXmlStreamReader>

namespace tessomir {
namespace {

// Extracts the body paragraphs of a Word document as plain strings. The package relationships name
// the main part, which is then decompressed chunk by chunk into an incremental XML parser. The
// parser keeps element depths for the body, the current paragraph and any subtree being skipped,
// and these decide whether text counts. Chunks must be fed in order, and the result is complete
// only after finish, which also reports a truncated document or one without a body.
const QString W_NS = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString OFFICE_DOCUMENT =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
const QString STRICT_OFFICE_DOCUMENT =
    QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");
// Strict documents use other namespace and relationship URIs than transitional ones; both sets are
// accepted.
const QString STRICT_W_NS = QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main");

// Deeper element nesting makes the document unreadable; Word itself nests a few dozen levels.
constexpr int kMaxXmlDepth = 256;

QString too_deep() {
    return QStringLiteral("嵌套层数超过 %1 层").arg(kMaxXmlDepth);
}

QString invalid(const QString& why) {
    return QStringLiteral("不是有效的 Word 文档（%1）").arg(why);
}

// The main document part named by the package relationships; word/document.xml when the
// package has none.
QString main_part_name(const docx::PackageReader& package) {
    const QString rels = QStringLiteral("_rels/.rels");
    if (!package.has_part(rels)) {
        return QStringLiteral("word/document.xml");
    }
    QXmlStreamReader xml(package.read_part(rels));
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            --depth;
        } else if (xml.isStartElement() && ++depth > kMaxXmlDepth) {
            throw Error(invalid(too_deep()));
        }
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const auto attrs = xml.attributes();
            const QString type = attrs.value(QStringLiteral("Type")).toString();
            if (type == OFFICE_DOCUMENT || type == STRICT_OFFICE_DOCUMENT) {
                QString target = attrs.value(QStringLiteral("Target")).toString();
                while (target.startsWith(QLatin1Char('/'))) {
                    target.remove(0, 1);
                }
                return target;
            }
        }
    }
    if (xml.hasError()) {
        throw Error(invalid(QStringLiteral("关系部件有误: %1").arg(xml.errorString())));
    }
    return QStringLiteral("word/document.xml");
}

// Walks document.xml as it is decompressed, collecting the body's own paragraphs.
class BodyParagraphs {
public:
    void feed(const QByteArray& chunk) {
        xml_.addData(chunk);
        pump();
    }

    // While chunks arrive, a premature end only means that more data is due. Here no more will
    // come, so the same state becomes an error.
    QStringList finish() {
        pump();
        if (xml_.hasError()) {
            throw Error(invalid(xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError
                                    ? QStringLiteral("文档内容不完整")
                                    : xml_.errorString()));
        }
        if (!saw_body_) {
            throw Error(invalid(QStringLiteral("缺少正文")));
        }
        return paragraphs_;
    }

private:
    // Compares the namespace URI instead of the prefix, so a document may bind any prefix to it.
    bool is_w(const QString& local) const {
        return (xml_.namespaceUri() == W_NS || xml_.namespaceUri() == STRICT_W_NS) && xml_.name() == local;
    }

    // Consumes all complete tokens in the data so far. An element cut by a chunk border is resumed
    // on the next call, because the parser and the depth fields keep their state.
    void pump() {
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                    return;   // wait for the next chunk
                }
                throw Error(invalid(xml_.errorString()));
            }
            if (token == QXmlStreamReader::StartElement) {
                start();
            } else if (token == QXmlStreamReader::EndElement) {
                end();
            } else if (token == QXmlStreamReader::Characters && in_text_ && skip_depth_ == 0) {
                // One text element can arrive as several character tokens, so they are appended,
                // not assigned.
                current_.append(xml_.text());
            }
        }
    }

    void start() {
        // The depth is checked before the skip test, so skipped subtrees count towards the limit
        // too.
        if (++depth_ > kMaxXmlDepth) {
            throw Error(invalid(too_deep()));
        }
        if (skip_depth_ > 0) {
            // Counts the levels open inside a skipped subtree. A table sets 1, its row raises it
            // to 2, and the matching end tags bring it back to 0.
            ++skip_depth_;
            return;
        }
        if (body_depth_ == 0) {
            if (is_w(QStringLiteral("body"))) {
                // In a usual file document is at depth 1, body at 2 and its paragraphs at 3. A
                // depth of 0 means that no such element is open.
                body_depth_ = depth_;
                saw_body_ = true;
            }
            return;
        }
        if (paragraph_depth_ == 0) {
            if (depth_ == body_depth_ + 1 && is_w(QStringLiteral("p"))) {
                paragraph_depth_ = depth_;
                current_.clear();
            } else if (depth_ == body_depth_ + 1) {
                skip_depth_ = 1;   // tables, section properties and the like
            }
            return;
        }
        // Inside a body paragraph: nested text containers and deleted text do not count.
        if (is_w(QStringLiteral("txbxContent")) || is_w(QStringLiteral("del")) ||
            is_w(QStringLiteral("pPr")) || is_w(QStringLiteral("rPr"))) {
            // Paragraph properties have to be skipped because their tab stops are also elements
            // named tab, which would otherwise add tab characters. Other elements, such as runs
            // and hyperlinks, are simply walked through.
            skip_depth_ = 1;
        } else if (is_w(QStringLiteral("t"))) {
            in_text_ = true;
        } else if (is_w(QStringLiteral("tab"))) {
            current_.append(QLatin1Char('\t'));
        } else if (is_w(QStringLiteral("br")) || is_w(QStringLiteral("cr"))) {
            current_.append(QLatin1Char('\n'));
        }
    }

    // Undoes what start did for the same element, so depth_ drops only after the comparisons, when
    // it still is the depth of the closing element.
    void end() {
        if (skip_depth_ > 0) {
            --skip_depth_;
        } else if (in_text_ && is_w(QStringLiteral("t"))) {
            in_text_ = false;
        } else if (paragraph_depth_ == depth_) {
            // An empty paragraph adds an empty string, so blank lines keep their place in the
            // list.
            paragraphs_.append(current_);
            paragraph_depth_ = 0;
        } else if (body_depth_ == depth_) {
            body_depth_ = 0;
        }
        --depth_;
    }

    QXmlStreamReader xml_;
    int depth_ = 0;
    int body_depth_ = 0;
    int paragraph_depth_ = 0;
    int skip_depth_ = 0;
    bool in_text_ = false;
    bool saw_body_ = false;
    QString current_;
    QStringList paragraphs_;
};

}  // namespace

QStringList DocxReader::paragraphs_of_bytes(const QByteArray& bytes) {
    const docx::PackageReader package(bytes);
    const QString part = main_part_name(package);
    if (!package.has_part(part)) {
        throw Error(invalid(QStringLiteral("缺少 %1").arg(part)));
    }
    BodyParagraphs body;
    package.stream_part(part, [&body](const QByteArray& chunk) { body.feed(chunk); });
    return body.finish();
}

QStringList DocxReader::paragraphs(const QString& path) {
    return paragraphs_of_bytes(read_file(path));
}

// A line break inside a paragraph is "\n" as well, so the joined text no longer shows which breaks
// were paragraph ends.
QString DocxReader::read_text(const QString& path) {
    return paragraphs(path).join(QLatin1Char('\n'));
}

}  // namespace tessomir
