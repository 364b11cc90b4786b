/*
 * Puts the program's prompt, file-dialog and desktop interfaces on Qt widgets, each dialog owned
 * by the widget last given to setOwner (none until then). Every message passes through
 * messageForDisplay, so texts that break lines with CR alone show correctly. Prompts with an empty
 * title fall back to kTitle, while warn shows its title as given. The file dialogs take the
 * pipe-separated filter form, converted by qtFilter. openUrl asks, on Linux, whether the desktop
 * has a default application before handing a local file over.
 */
#include "app/QtServices.h"

#include "inputs/DirectoryReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const QString kTitle = QStringLiteral("Folioscope");

// Returns nullopt only on cancel, so an accepted empty answer stays distinct from no answer.
std::optional<QString> inputBox(QWidget* owner, const QString& title, const QString& prompt,
    const QString& defaultText, QLineEdit::EchoMode echo)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        owner, title.isEmpty() ? kTitle : title, messageForDisplay(prompt), echo, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}
} // namespace

void QtPrompts::notify(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, kTitle, messageForDisplay(text), QMessageBox::Ok, m_owner);
    box.exec();
}

void QtPrompts::notify(const QString& text, const QString& details)
{
    // The returned dialog is a temporary, destroyed once exec returns and the statement ends.
    noticeWithDetails(m_owner, text, details)->exec();
}

std::unique_ptr<QDialog> noticeWithDetails(
    QWidget* owner, const QString& text, const QString& details)
{
    auto dialog = std::make_unique<QDialog>(owner);
    dialog->setWindowTitle(kTitle);
    dialog->setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(dialog.get());
    auto* label = new QLabel(messageForDisplay(text), dialog.get());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    auto* shown = new QPlainTextEdit(details, dialog.get());
    shown->setObjectName(QStringLiteral("Details"));
    shown->setReadOnly(true);
    shown->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The details start hidden; only the toggle shows them.
    shown->setVisible(false);
    layout->addWidget(shown, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
    auto* toggle
        = buttons->addButton(QStringLiteral("Show Details..."), QDialogButtonBox::ActionRole);
    toggle->setObjectName(QStringLiteral("ShowDetails"));
    QDialog* box = dialog.get();
    // The captured widgets are children of the dialog, and the dialog is the connection's context,
    // so the connection ends with them.
    QObject::connect(toggle, &QPushButton::clicked, box, [box, shown, toggle] {
        // Opening a 400-pixel-wide box makes it 600 wide and 300 taller; a box already 700 wide
        // keeps 700; closing shrinks it back to its layout's size.
        const bool show = !shown->isVisible();
        shown->setVisible(show);
        toggle->setText(
            show ? QStringLiteral("Hide Details...") : QStringLiteral("Show Details..."));
        // Room for the details when they open; the user may make it larger still.
        if (show)
            box->resize(box->width() < 600 ? 600 : box->width(), box->height() + 300);
        else
            box->adjustSize();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    layout->addWidget(buttons);
    // Enter closes the notice.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    return dialog;
}

void QtPrompts::warn(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, messageForDisplay(text), QMessageBox::Ok, m_owner);
    box.exec();
}

bool QtPrompts::askYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, kTitle, messageForDisplay(text),
        QMessageBox::Yes | QMessageBox::No, m_owner);
    // Any way of closing other than Yes, such as No or Escape, gives false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompts::askText(
    const QString& title, const QString& prompt, const QString& defaultText)
{
    return inputBox(m_owner, title, prompt, defaultText, QLineEdit::Normal);
}

std::optional<QString> QtPrompts::askPassword(const QString& title, const QString& prompt)
{
    // The field starts empty; there is no default text for a password.
    return inputBox(m_owner, title, prompt, QString(), QLineEdit::Password);
}

std::optional<PasswordAnswer> QtPrompts::askFilePassword(
    const QString& title, const QString& prompt)
{
    QDialog dialog(m_owner);
    dialog.setWindowTitle(title.isEmpty() ? kTitle : title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(messageForDisplay(prompt), &dialog));
    auto* line = new QLineEdit(&dialog);
    line->setEchoMode(QLineEdit::Password);
    layout->addWidget(line);
    auto* forRest
        = new QCheckBox(QStringLiteral("Use this password for the remaining files"), &dialog);
    layout->addWidget(forRest);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus goes to the field so typing lands there at once.
    line->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The tick box's state is returned only with an accepted password; Cancel drops both.
    return PasswordAnswer { line->text(), forRest->isChecked() };
}

QString messageForDisplay(QString text)
{
    // CR LF is replaced first; replacing lone CR first would turn each CR LF into two breaks.
    // "a\r\nb\rc" becomes "a\nb\nc".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString qtFilter(const QString& filter)
{
    // SkipEmptyParts drops the empty piece after the closing '|', so "A (*.a)|*.a|B (*.b)|*.b|"
    // gives four parts, read in pairs; a last name without patterns is dropped by the loop's
    // bound.
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt reads the patterns from the parentheses of the shown name; use the real ones.
        QString name = parts.at(i);
        // The shown parentheses are cut off and rebuilt from the real patterns: "Docs (*.doc)"
        // with "*.doc;*.rtf" becomes "Docs (*.doc *.rtf)".
        const int open = int(name.lastIndexOf(QLatin1Char('(')));
        if (open >= 0)
            name = name.left(open).trimmed();
        entries.append(name + QStringLiteral(" (")
            + QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '))
            + QLatin1Char(')'));
    }
    // Qt separates filter entries with ";;".
    return entries.join(QStringLiteral(";;"));
}

QStringList QtFileDialogs::openFiles(const QString& title, const QString& filter)
{
    QStringList chosen = QFileDialog::getOpenFileNames(m_owner, title, QString(), qtFilter(filter));
    for (QString& path : chosen)
        path = pathBehindDecoded(path);
    // With none or one file the paths come back as they are; picking /a/x.pdf and /a/y.pdf gives
    // "/a", "x.pdf", "y.pdf", the folder taken from the first path.
    if (chosen.size() <= 1)
        return chosen;
    // The form the handler expects: the folder, then the names.
    QStringList result { QFileInfo(chosen.first()).absolutePath() };
    for (const QString& path : chosen)
        result.append(QFileInfo(path).fileName());
    return result;
}

QString QtFileDialogs::saveFile(
    const QString& title, const QString& initialName, const QString& filter)
{
    QFileDialog dialog(m_owner, title, QString(), qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // No overwrite question is asked here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(initialName);
    // Cancel, or no file selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString QtFileDialogs::browseFolder(const QString& title)
{
    return pathBehindDecoded(QFileDialog::getExistingDirectory(m_owner, title));
}

namespace
{
// Whether the desktop names an application for the file's type. Asking the desktop to open a file
// succeeds as soon as its opener starts, also when that finds no application (a workbook without a
// spreadsheet program); so the desktop's default for the type is asked first. Where that cannot be
// asked, the opener decides.
bool hasApplicationFor(const QString& path)
{
#ifdef Q_OS_LINUX
    // The MIME type comes from Qt's database for the file, which xdg-mime is then asked about.
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(
        QStringLiteral("xdg-mime"), { QStringLiteral("query"), QStringLiteral("default"), type });
    // A query that fails to start, runs past three seconds, crashes or exits nonzero counts as
    // "has an application", leaving the decision to the opener; kill stops one still running.
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit
        || query.exitCode() != 0) {
        query.kill();
        return true;
    }
    // Empty output means the desktop names no default for the type.
    return !query.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(path);
    return true;
#endif
}
} // namespace

bool QtDesktop::openUrl(const QUrl& url)
{
    // Only local files are checked; other URLs go straight to the desktop.
    if (url.isLocalFile() && !hasApplicationFor(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void QtDesktop::setClipboardText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
