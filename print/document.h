#pragma once

#include "print/textitem.h"
#include "print/units.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace lum::print {

// The hourglass while a document is printed or a page rendered, restored
// however the work ends (nothing without a window system).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_on;
};

// A print document: body text items in order, ten header and footer items,
// margins, a unit for every length, and the operations that count, lay out,
// preview and print its pages.
//
// Composition, as every caller does it:
//   doc.ResetItems(); doc.setAppName(""); doc.setScaleMode(6);
//   doc.setMarginBottom(20); doc.setMarginTop(10); doc.setMarginLeft(10); doc.setMarginRight(10);
//   doc.Header(3)->setText("#pagenumber# / #pagetotal# .oldal"); ... setFontSize(10); setAlignment(2);
//   doc.HeaderCopy(3, 2); doc.HeaderCopy(3, 0); doc.SetHeader(3, true); doc.SetHeader(2, true);
//   doc.AddText(escapeMarkup(name) + "<LINDENT=90>...\r", "Times New Roman", 12, ...);
//   doc.Preview();   or   doc.PrintDoc(1, 1, 1, true, 0);
// Errors of the printer (PrintError 482) reach the caller of PrintDoc; the
// engine shows no messages.
class qcPrinter : public ItemOwner {
public:
    qcPrinter();
    ~qcPrinter() override;
    qcPrinter(const qcPrinter &) = delete;
    qcPrinter &operator=(const qcPrinter &) = delete;

    int PrintOptions() const { return m_printOptions; }
    void setPrintOptions(int options) { m_printOptions = options; }
    qcTextItemCol &TextItem() { return *m_items; }
    void setTextItem(std::unique_ptr<qcTextItemCol> items);
    int ItemCount() const { return m_items->Count(); }
    double MarginBottom() const { return m_marginBottom; }
    void setMarginBottom(double v);
    double MarginTop() const { return m_marginTop; }
    void setMarginTop(double v);
    double MarginRight() const { return m_marginRight; }
    void setMarginRight(double v);
    double MarginLeft() const { return m_marginLeft; }
    void setMarginLeft(double v);
    // Prints pages pageFrom to pageTo on printer number printerNumber of the
    // system's list, copies below 1 counting as 1; returns the copies made.
    // PrintError 482 when there is no such printer or printing fails (the
    // job is then cancelled).
    int PrintDoc(int pageFrom, int pageTo, int copies = 1, bool collate = true, int printerNumber = 0);
    // Shows the preview window modally; returns when it has been closed.
    void Preview();
    int ScaleMode() const { return m_scaleMode; }
    void setScaleMode(int code);
    int Pages();
    // Pages(), calling pause every few thousand items while it counts with the
    // items counted and their number: a list of millions of lines takes most
    // of a second to count, and the window that made it shows how far it is
    // and lets its events run meanwhile. Nothing pause leads to may change or
    // draw this document.
    using CountPause = std::function<void(int counted, int items)>;
    int CountPages(const CountPause &pause);
    int PageSize() const { return m_pageSize; }
    void setPageSize(int code);
    qcTextItem *AddText(const QString &text, const QString &fontName, double fontSize, bool fontBold = false,
                        bool fontItalic = false, bool fontUnderline = false, qint32 fontColor = 0, int alignment = 0,
                        double indentLeft = 0, double indentRight = 0, const QString &key = QString());
    void ResetItems();
    bool RemoveItem(int position);
    bool RemoveItem(const QString &key);
    qcTextItem *Header(int index) const; // PrintError 5 for an index without an item
    void HeaderCopy(int fromIndex, int toIndex);
    qcTextItem *Footer(int index) const;
    void FooterCopy(int fromIndex, int toIndex);
    bool SetFooter(int index) const;     // PrintError 9 outside 0..4
    void SetFooter(int index, bool used);
    bool SetHeader(int index) const;
    void SetHeader(int index, bool used);
    QString AppName() const { return m_appName; }
    void setAppName(const QString &name) { m_appName = name; }
    int Orientation() const { return m_orientation; }
    void setOrientation(int orientation);
    bool OrientOkay() const { return m_orientation != 0; }

    // ---- form printing
    // Makes this a one-page document that looks like the window form (or
    // only the controls inside container, placed relative to it): every text
    // box, label, combo box, list box and check box becomes an absolute item
    // of page 1 at the control's place, every group of option buttons one
    // item with the chosen caption. placement: 0 left, 1 centred, 2 right,
    // 3 scaled to the printable width (set to 3 when the window is wider than
    // that). topOffset is in the document's unit and reads twips afterwards.
    // The keys of controls left out by their containers are appended to
    // excludeList ("*" + key each). See formprint.h for control keys.
    void FormPrint(QWidget *form, QWidget *container, int &placement, bool borders, double &topOffset, bool grow,
                   QString &excludeList);
    // Refreshes the item texts from the same window. PrintError
    // ErrFormNotInitialised before any FormPrint, ErrFormDifferent for
    // another window; nothing changes then.
    void FormPrint_Update(QWidget *form);
    QString FormExcludeList() const { return m_formExcludeList; }
    QString FormName() const { return m_formName; }
    bool FormGrow() const { return m_formGrow; }

    // ---- engine (used by the preview window, the dialog and tests)
    int PageTotal() const { return m_pageTotal; }
    bool LayoutDirty() const;
    const PageMetrics &Metrics() const { return m_metrics; }
    void ComputePageMetrics();
    void SelectHeaderFooter(int page, bool isLast);
    // Lays out pages pageFrom to pageTo on the target, drawing each one; the
    // page count is brought up to date first.
    void LayoutPages(Surface &target, int pageFrom, int pageTo);
    // Draws one page on a picture target (the preview).
    void RenderPreviewPage(Surface &target, int page);
    double RemainingItemHeight(int itemIndex, int linesDone) const; // itemIndex from 1
    // Draws an item, or the part of it that fits, into the box; returns 0
    // when the item is complete, else the position (from 1) where the first
    // line that was not placed begins. lineLimit >= 0 places exactly that
    // many lines (the page count's decision) instead of testing the fit;
    // firstLine is then the index of the first of them in the item.
    static int RenderItem(qcTextItem &item, Surface &target, int startPos, int &linesDone, double left, double right,
                          double top, double bottom, bool output, int kind, int lineLimit = -1, int firstLine = 0);

    // Preview placement, remembered between previews (twips; state 0 normal,
    // 1 minimised, 2 maximised, -1 never previewed).
    int PreviewState = -1;
    double PreviewTop = 0, PreviewLeft = 0, PreviewWidth = 0, PreviewHeight = 0;
    int PrinterIndex() const { return m_printerIndex; }
    bool OrientationChangeable() const { return m_orientationChangeable; }

    // ItemOwner
    void itemChanged() override { m_dirty = true; }
    double horizontalMarginsTw() const override { return m_metrics.MarginLeftTw + m_metrics.MarginRightTw; }

private:
    struct PageStart {
        int item;       // index (from 0) of the first body item on the page
        int line;       // its first line on the page (from 0)
        bool firstPart; // the item begins here with its Top space
    };
    void createHeaderFooterItems();
    void copyItemFormat(const QString &fromKey, const QString &toKey);
    bool probeOrientation();
    void layoutPage(Surface &target, int page);
    void drawHeaderFooter(Surface &target, int page, bool header);
    void adopt(qcTextItem *item) { item->setOwner(this); }
    void GrowFormItems();

    bool m_footerUsed[5] = {false, false, false, false, false};
    bool m_headerUsed[5] = {false, false, false, false, false};
    int m_pageSize = 9;
    int m_scaleMode = 1;
    int m_pageTotal = 1;
    double m_marginLeft = 1440, m_marginRight = 1440, m_marginTop = 1440, m_marginBottom = 1440;
    QString m_appName;
    int m_orientation = 1;
    int m_printOptions = 3;
    int m_printerIndex = 0;
    bool m_orientationChangeable = false;
    std::unique_ptr<qcTextItemCol> m_items;
    std::unique_ptr<qcTextItemCol> m_headerFooter;
    PageMetrics m_metrics;
    bool m_dirty = false;
    quint64 m_countedFor = 0; // printer state the last count was made for
    const CountPause *m_countPause = nullptr; // set by CountPages while it counts
    std::vector<PageStart> m_pageStarts;
    int m_headerIndex = -1, m_footerIndex = -1; // chosen by SelectHeaderFooter
    QString m_formExcludeList;                  // what FormPrint built from
    QString m_formName;
    bool m_formGrow = false;
};

// The page set-up of the program's lists and patient documents: millimetres,
// margins 10 mm (20 mm at the bottom), no application name, and headerText
// (none by default) in bold 10 points of fontName at the right of the header
// of every page. Clears the document first.
void setUpPages(qcPrinter &doc, const QString &fontName, const QString &headerText = {});
// The same with "#pagenumber# / #pagetotal# .oldal" as the header.
void setUpNumberedPages(qcPrinter &doc, const QString &fontName);

} // namespace lum::print
