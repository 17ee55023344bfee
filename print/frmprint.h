#pragma once

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lum::print {

// The print dialog: printer, pages, copies and collation. It prints nothing;
// the preview reads the choices after the modal showing.
class frmPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint(QWidget *parent = nullptr);

    // in (before loading)
    void setPrintOptions(int options) { m_printOptions = options; }
    void setPageCurrent(int page) { m_pageCurrent = page; }
    void setPageMax(int pages) { m_pageMax = pages; }
    // out
    bool PrintDoc() const { return m_printDoc; }
    int PageStart() const { return m_pageStart; }
    int PageEnd() const { return m_pageEnd; }
    int Copies() const { return m_copies; }
    bool Collate() const { return m_collate; }
    int PrinterNumber() const { return m_printerNumber; }

    // Form_Load: lays the frames out by PrintOptions and fills the controls.
    // Runs once, before the first showing (or when called).
    void load();
    int innerHeightTw() const { return m_innerHeight; }
    int frameTopTw(const QWidget *frame) const;

    QGroupBox *fraPrinter, *fraOptions, *fraCopies;
    QLabel *lblName, *lblStatus, *lblPages, *lblStart, *lblEnd, *picCopies;
    QComboBox *cboPrinter;
    QRadioButton *optPrint[3];
    QLineEdit *txtStart, *txtEnd, *txtCopies;
    QCheckBox *chkCollate;
    QPushButton *cmdPrint, *cmdCancel;

    // The page range and copy count as the Print button reads them.
    static int wholeNumber(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void optPrintClick(int index);
    void cmdPrintClick();
    void drawCollatePicture();
    void fillPrinters();

    int m_printOptions = 3;
    int m_pageCurrent = 1;
    int m_pageMax = 1;
    int m_pageStart = 0;
    int m_pageEnd = 0;
    int m_copies = 1;
    bool m_collate = true;
    int m_printerNumber = 0;
    bool m_printDoc = false;
    bool m_loading = false;
    bool m_loaded = false;
    int m_innerHeight = 0;
    QHash<const QWidget *, int> m_tops;
};

} // namespace lum::print
