#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace lum::shell {

// The message window: a text and an OK button, shown modeless while the
// window that asked for it waits disabled. One instance, loaded on demand
// and unloaded when it closes. Its design size holds a line or two; a longer
// text (a run's failure with its cause and the files kept) makes it as wide
// as its longest line, up to most of the screen, and as tall as the text
// wrapped to that width, whoever writes the text.
class nemform : public QWidget {
    Q_OBJECT
public:
    explicit nemform(QWidget *parent = nullptr);
    ~nemform() override;

    // The loaded instance, or nullptr.
    static nemform *instance();

    QLabel *Picture1 = nullptr; // background
    QLabel *Picture2 = nullptr; // the icon at the left
    // The caller may rewrite the text and switch the OK button while it works.
    QLabel *SSPanel1 = nullptr;
    QPushButton *SSCommand1 = nullptr;

    QWidget *caller() const { return m_caller; }
    void setCaller(QWidget *caller, QWidget *field = nullptr);

    // Sizes the window to its panel's text (the design size at least) and
    // centres it again; a text written into the panel does so by itself.
    void fitToText();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWidget> m_caller;
    // The caller's field that takes the focus back when the message closes.
    QPointer<QWidget> m_field;
};

// Shows text in the message window and disables the calling window until the
// message window closes. Returns at once; a second call replaces the text and
// the caller. Disabling the caller takes the focus out of it; when the message
// closes the focus goes back to `field`, or, without one, to the control that
// had it when the message was asked for, with its text selected.
void Uzenet_Mutat(const QString &text, QWidget *caller, QWidget *field = nullptr);

// "Környezet": today's date and the time at every activation.
class kornyform : public QWidget {
    Q_OBJECT
public:
    explicit kornyform(QWidget *parent = nullptr);
    QLabel *SSPanel3 = nullptr;
    QLabel *SSPanel4 = nullptr;

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace lum::shell
