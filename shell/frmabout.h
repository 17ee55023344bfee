#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;

namespace lum::shell {

// The about box: a picture and the program's version history.
class frmAbout : public QWidget {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // The history, newest version first: each version with its change lines.
    static const QList<QPair<QString, QStringList>> &versionHistory();

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QTextEdit *Rich1 = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void writeHistory();
};

} // namespace lum::shell
