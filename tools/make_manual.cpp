// Turns the user's manual (docs/manual/*.md, in order) into a paginated PDF: a title
// page, a table of contents with page numbers, one chapter per first-level
// heading, a footer with the page number on every page after the title.
//
//   make_manual <output.pdf> <chapter.md>...
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <QAbstractTextDocumentLayout>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// 300 dpi keeps the layout's rounding small without making the file bigger:
// the text stays vector text whatever the resolution.
constexpr int kDpi = 300;
constexpr double kMarginMm = 20.0;
// Room below the body for the footer line.
constexpr double kFooterMm = 8.0;
constexpr double kBodyPoints = 10.0;
const char* const kTitle = "vorlan";
const char* const kSubtitle = "User's manual";

struct Heading {
  QString text;
  int level;
  int block = -1;  // block number of the heading in the body
  int entry = -1;  // block number of its line in the contents
};

int PixelsFromMm(double mm) { return int(mm / 25.4 * kDpi + 0.5); }

bool ReadChapters(int count, char** paths, QString* text) {
  for (int n = 0; n < count; ++n) {
    QFile file(QString::fromLocal8Bit(paths[n]));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "make_manual: cannot read %s\n", paths[n]);
      return false;
    }
    *text += QString::fromUtf8(file.readAll());
    *text += QStringLiteral("\n\n");
  }
  return true;
}

// The chapters and sections that the contents list.
std::vector<Heading> CollectHeadings(const QTextDocument& doc) {
  std::vector<Heading> headings;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level >= 1 && level <= 2) headings.push_back({block.text(), level, block.blockNumber(), -1});
  }
  return headings;
}

// The title page and the contents go before the first chapter. Each entry ends
// in a placeholder page number of the widest form, so that putting the real
// numbers in later moves nothing.
void InsertFrontMatter(QTextDocument* doc, std::vector<Heading>* headings, double width) {
  // Split an empty block off the start: it becomes the title line.
  const QTextBlockFormat firstFormat = doc->begin().blockFormat();
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::Start);
  cursor.insertBlock(firstFormat, doc->begin().charFormat());
  cursor.movePosition(QTextCursor::Start);

  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setTopMargin(PixelsFromMm(70));
  cursor.setBlockFormat(centred);
  QTextCharFormat big;
  big.setFontPointSize(36);
  big.setFontWeight(QFont::Bold);
  cursor.insertText(QString::fromLatin1(kTitle), big);
  centred.setTopMargin(PixelsFromMm(6));
  QTextCharFormat sub;
  sub.setFontPointSize(18);
  cursor.insertBlock(centred, sub);
  cursor.insertText(QString::fromLatin1(kSubtitle));

  QTextBlockFormat contentsTitle;
  contentsTitle.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  contentsTitle.setBottomMargin(PixelsFromMm(6));
  QTextCharFormat heading;
  heading.setFontPointSize(20);
  heading.setFontWeight(QFont::Bold);
  cursor.insertBlock(contentsTitle, heading);
  cursor.insertText(QStringLiteral("Contents"));

  for (Heading& h : *headings) {
    QTextBlockFormat line;
    const double indent = h.level == 1 ? 0 : PixelsFromMm(6);
    // The tab stop counts from the indented line start, in units of the
    // layout's default 96 dpi; a hair inside the right edge, or the number wraps.
    const double stop = (width - indent - PixelsFromMm(1)) * 96.0 / kDpi;
    line.setTabPositions({QTextOption::Tab(stop, QTextOption::RightTab)});
    line.setLeftMargin(indent);
    line.setTopMargin(h.level == 1 ? PixelsFromMm(1.2) : 0);
    QTextCharFormat text;
    text.setFontPointSize(kBodyPoints);
    text.setFontWeight(h.level == 1 ? QFont::Bold : QFont::Normal);
    cursor.insertBlock(line, text);
    h.entry = cursor.block().blockNumber();
    cursor.insertText(h.text + QStringLiteral("\t000"));
  }
  // Every body block moved down by the lines just made.
  const int added = int(headings->size()) + 3;
  for (Heading& h : *headings) h.block += added;
}

bool IsCode(const QTextBlock& block) {
  return block.isValid() && block.blockFormat().hasProperty(QTextFormat::BlockCodeFence);
}

// Chapters start on a new page; code blocks get a grey ground; tables thin rules.
void StyleBody(QTextDocument* doc, const std::vector<Heading>& headings) {
  QTextCursor cursor(doc);
  for (QTextBlock block = doc->findBlockByNumber(headings.empty() ? 0 : headings.front().block);
       block.isValid(); block = block.next()) {
    QTextBlockFormat format = block.blockFormat();
    const int level = format.headingLevel();
    if (level == 1) {
      format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      format.setTopMargin(0);
      format.setBottomMargin(PixelsFromMm(4));
    } else if (level >= 2) {
      format.setTopMargin(PixelsFromMm(level == 2 ? 4 : 3));
    } else if (format.hasProperty(QTextFormat::BlockCodeFence)) {
      // Every line of a code block is a block of its own: room only around the run.
      format.setBackground(QColor(238, 238, 238));
      format.setLeftMargin(format.leftMargin() + PixelsFromMm(2));
      if (!IsCode(block.previous())) format.setTopMargin(PixelsFromMm(1));
      if (!IsCode(block.next())) format.setBottomMargin(PixelsFromMm(1.5));
    } else {
      continue;
    }
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
  }
  for (QTextFrame* frame : doc->rootFrame()->childFrames()) {
    QTextFrameFormat format = frame->frameFormat();
    if (!format.isTableFormat()) continue;
    QTextTableFormat table = format.toTableFormat();
    table.setCellPadding(PixelsFromMm(0.5));
    table.setCellSpacing(0);
    table.setTopMargin(PixelsFromMm(1.5));
    table.setBottomMargin(PixelsFromMm(1.5));
    // A table broken over pages shows its heading row again.
    table.setHeaderRowCount(1);
    table.setBorder(1);
    table.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table.setBorderBrush(QColor(160, 160, 160));
    table.setBorderCollapse(true);
    frame->setFrameFormat(table);
  }
}

// The page of the block's first line: a heading that would end a page is moved to
// the next one, while its box (with its top margin) still starts on the first.
int PageOf(QTextDocument* doc, const QTextBlock& block) {
  double top = doc->documentLayout()->blockBoundingRect(block).top();
  if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
    const QTextLine line = layout->lineAt(0);
    top = layout->position().y() + line.y() + line.height() / 2;
  }
  return int(top / doc->pageSize().height()) + 1;
}

void FillPageNumbers(QTextDocument* doc, const std::vector<Heading>& headings) {
  std::vector<int> pages;
  for (const Heading& h : headings) pages.push_back(PageOf(doc, doc->findBlockByNumber(h.block)));
  QTextCursor batch(doc);
  batch.beginEditBlock();
  for (size_t n = 0; n < headings.size(); ++n) {
    QTextCursor cursor(doc->findBlockByNumber(headings[n].entry));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
    cursor.insertText(QString::number(pages[n]));
  }
  batch.endEditBlock();
}

bool WritePdf(QTextDocument* doc, QPdfWriter* writer, const QRect& body) {
  QPainter painter;
  if (!painter.begin(writer)) return false;
  const int pages = doc->pageCount();
  const double pageHeight = doc->pageSize().height();
  QFont footerFont = doc->defaultFont();
  footerFont.setPointSizeF(kBodyPoints * 0.85);
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer->newPage();
    painter.save();
    painter.translate(0, -page * pageHeight);
    // A block that starts a page begins a little above it (its break gap):
    // a clip just inside the page keeps it off the page before.
    const QRectF clip(0, page * pageHeight + 1, body.width(), pageHeight - 2);
    doc->drawContents(&painter, clip);
    painter.restore();
    if (page == 0) continue;
    painter.setFont(footerFont);
    painter.setPen(QColor(90, 90, 90));
    const QRect footer(0, body.height() - PixelsFromMm(kFooterMm) / 2, body.width(), PixelsFromMm(kFooterMm) / 2);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom,
                     QString::fromLatin1(kTitle) + QStringLiteral(" \u2014 ") + QString::fromLatin1(kSubtitle));
    painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, QString::number(page + 1));
  }
  return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_manual <output.pdf> <chapter.md>...\n");
    return 2;
  }
  // A build step: never a display, never a GL context.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 1);
  QGuiApplication app(argc, argv);

  QString markdown;
  if (!ReadChapters(argc - 2, argv + 2, &markdown)) return 1;

  const QString output = QString::fromLocal8Bit(argv[1]);
  QPdfWriter writer(output);
  writer.setResolution(kDpi);
  writer.setTitle(QString::fromLatin1(kTitle) + QStringLiteral(" ") + QString::fromLatin1(kSubtitle).toLower());
  writer.setCreator(QStringLiteral("make_manual"));
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
  const QRect body = writer.pageLayout().paintRectPixels(kDpi);

  QTextDocument doc;
  doc.documentLayout()->setPaintDevice(&writer);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(kBodyPoints);
  doc.setDefaultFont(font);
  doc.setDocumentMargin(0);
  doc.setPageSize(QSizeF(body.width(), body.height() - PixelsFromMm(kFooterMm)));
  doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);

  // Each edit outside a block would lay the whole document out again.
  std::vector<Heading> headings = CollectHeadings(doc);
  QTextCursor batch(&doc);
  batch.beginEditBlock();
  InsertFrontMatter(&doc, &headings, body.width());
  StyleBody(&doc, headings);
  batch.endEditBlock();
  FillPageNumbers(&doc, headings);

  if (!WritePdf(&doc, &writer, body)) {
    QFile::remove(output);
    std::fprintf(stderr, "make_manual: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("make_manual: %d pages\n", doc.pageCount());
  return 0;
}
