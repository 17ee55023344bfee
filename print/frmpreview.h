#pragma once

#include <QDialog>
#include <QImage>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QFrame;

namespace lum::print {

class qcPrinter;
class frmPrint;

// The preview window: one page of a document at a time, at a zoom, with
// paging, scrolling and printing through the print dialog. A page is rendered
// once at full size; zooming, resizing and scrolling only scale and move it.
class frmPreview : public QDialog {
    Q_OBJECT
public:
    explicit frmPreview(QWidget *parent = nullptr);
    ~frmPreview() override;

    void setDocument(qcPrinter *document) { m_document = document; }
    qcPrinter *document() const { return m_document; }
    void Preview_Display(int page);
    void Preview_Status();

    // Form_Load (run before the first showing, or by a test).
    void load();
    // Form_Activate: renders the current page.
    void activate();

    double zoom() const { return m_zoom; }
    bool horizontalBar() const { return m_hBar; }
    bool verticalBar() const { return m_vBar; }
    const QImage &renderedPage() const { return m_normal; }
    // Size of the scaled page (picDoc) in twips.
    QSizeF shownSizeTw() const { return m_shown; }

    // How the print dialog is shown; tests replace it so that nothing blocks.
    using DialogRunner = std::function<void(frmPrint &)>;
    static void setDialogRunner(DialogRunner runner);

    QWidget *picControl, *picScroll, *picShow, *picHold;
    QLabel *lblView, *lblStatus, *picDoc;
    QFrame *picPages;
    QComboBox *cboZoom;
    QPushButton *cmdPrevious, *cmdNext, *cmdPrint, *cmdClose;
    QScrollBar *vsPreview, *hsPreview;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void ShowZoomedPage();
    void layoutScrollArea();
    void zoomChosen(int index);
    void zoomTyped();
    void printClicked();
    void closeClicked();

    qcPrinter *m_document = nullptr;
    double m_zoom = 100;
    int m_currentPage = 1;
    int m_pageCount = 1;
    bool m_busy = false;
    bool m_activated = false;
    bool m_loaded = false;
    bool m_hBar = false, m_vBar = false;
    bool m_pageCurrent = false; // the page was rendered since the window was last left
    QImage m_normal;            // picNormal: the page at full size
    qint64 m_scaledFrom = 0;    // the rendering picDoc shows scaled (its cache key), and its size
    QSize m_scaledSize;
    double m_normalW = 0, m_normalH = 0; // its size in twips
    QSizeF m_shown;
};

} // namespace lum::print
