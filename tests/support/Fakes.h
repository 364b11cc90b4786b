#pragma once

// Scripted stand-ins for the program's interfaces to the user and the platform. They answer from
// queues and record every question, and they fail the test when a question arrives that the test
// did not script.

#include "core/Desktop.h"
#include "core/FileDialogs.h"
#include "core/MousePointer.h"
#include "core/Prompts.h"
#include "extract/FileRecord.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

struct Question
{
    QString kind; // "notify", "warn", "yesno", "text", "password", "file password"
    QString title;
    QString text;
    QString defaultText;
    QString details {}; // of a notice
};

class ScriptedPrompts : public Prompts
{
public:
    ~ScriptedPrompts() override
    {
        EXPECT_TRUE(m_yesNo.empty()) << "unused Yes/No answers";
        EXPECT_TRUE(m_texts.empty()) << "unused text answers";
        EXPECT_TRUE(m_passwords.empty()) << "unused password answers";
    }

    // Answers for the next questions, in order. nullopt cancels an input box.
    void answerYesNo(bool yes) { m_yesNo.push_back(yes); }
    void answerText(std::optional<QString> text) { m_texts.push_back(std::move(text)); }
    // The next file password question's answer, with "Use this password for the remaining
    // files" ticked or not; nullopt cancels it.
    void answerPassword(std::optional<QString> password, bool forRemainingFiles = false)
    {
        m_passwords.push_back(password
                ? std::optional<PasswordAnswer>(PasswordAnswer { *password, forRemainingFiles })
                : std::nullopt);
    }
    // Called while a notice or question is shown (for example to act during a run).
    std::function<void(const Question&)> onQuestion;

    const std::vector<Question>& asked() const { return m_asked; }
    std::vector<Question> asked(const QString& kind) const
    {
        std::vector<Question> found;
        for (const Question& q : m_asked)
            if (q.kind == kind)
                found.push_back(q);
        return found;
    }
    QStringList notices() const
    {
        QStringList texts;
        for (const Question& q : asked(QStringLiteral("notify")))
            texts.append(q.text);
        return texts;
    }
    QStringList errors() const
    {
        QStringList texts;
        for (const Question& q : asked(QStringLiteral("warn")))
            texts.append(q.text);
        return texts;
    }

    void notify(const QString& text) override
    {
        record({ QStringLiteral("notify"), {}, text, {}, {} });
    }
    void notify(const QString& text, const QString& details) override
    {
        record({ QStringLiteral("notify"), {}, text, {}, details });
    }
    void warn(const QString& title, const QString& text) override
    {
        record({ QStringLiteral("warn"), title, text, {} });
    }
    bool askYesNo(const QString& text) override
    {
        record({ QStringLiteral("yesno"), {}, text, {} });
        if (m_yesNo.empty()) {
            ADD_FAILURE() << "unexpected Yes/No question: " << text.toStdString();
            return false;
        }
        const bool answer = m_yesNo.front();
        m_yesNo.pop_front();
        return answer;
    }
    std::optional<QString> askText(
        const QString& title, const QString& prompt, const QString& defaultText) override
    {
        record({ QStringLiteral("text"), title, prompt, defaultText });
        return nextText(prompt);
    }
    std::optional<QString> askPassword(const QString& title, const QString& prompt) override
    {
        record({ QStringLiteral("password"), title, prompt, {} });
        return nextText(prompt);
    }

    std::optional<PasswordAnswer> askFilePassword(
        const QString& title, const QString& prompt) override
    {
        record({ QStringLiteral("file password"), title, prompt, {} });
        if (m_passwords.empty()) {
            ADD_FAILURE() << "unexpected password box: " << prompt.toStdString();
            return std::nullopt;
        }
        return takeFront(m_passwords);
    }

private:
    void record(Question q)
    {
        m_asked.push_back(q);
        if (onQuestion)
            onQuestion(q);
    }
    std::optional<QString> nextText(const QString& prompt)
    {
        if (m_texts.empty()) {
            ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
            return std::nullopt;
        }
        return takeFront(m_texts);
    }
    // The first answer, taken from the queue. The value is moved out rather than the optional
    // copied, which GCC's optimiser takes for a read of an unset value (-Wmaybe-uninitialized).
    template <typename T> static std::optional<T> takeFront(std::deque<std::optional<T>>& queue)
    {
        std::optional<T> answer;
        if (queue.front())
            answer.emplace(std::move(*queue.front()));
        queue.pop_front();
        return answer;
    }

    std::vector<Question> m_asked;
    std::deque<bool> m_yesNo;
    std::deque<std::optional<QString>> m_texts;
    std::deque<std::optional<PasswordAnswer>> m_passwords;
};

struct DialogCall
{
    QString kind; // "open", "save", "folder"
    QString title;
    QString initialName;
    QString filter;
};

class ScriptedFileDialogs : public FileDialogs
{
public:
    ~ScriptedFileDialogs() override { EXPECT_TRUE(m_answers.empty()) << "unused dialog answers"; }

    // The next dialog's answer: for open, the list form (see FileDialogs::openFiles); for save
    // and folder, one entry (or none for cancel).
    void answer(QStringList result) { m_answers.push_back(std::move(result)); }
    const std::vector<DialogCall>& calls() const { return m_calls; }

    QStringList openFiles(const QString& title, const QString& filter) override
    {
        m_calls.push_back({ QStringLiteral("open"), title, {}, filter });
        return next();
    }
    QString saveFile(
        const QString& title, const QString& initialName, const QString& filter) override
    {
        m_calls.push_back({ QStringLiteral("save"), title, initialName, filter });
        return next().value(0);
    }
    QString browseFolder(const QString& title) override
    {
        m_calls.push_back({ QStringLiteral("folder"), title, {}, {} });
        return next().value(0);
    }

private:
    QStringList next()
    {
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected dialog";
            return {};
        }
        QStringList answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<DialogCall> m_calls;
    std::deque<QStringList> m_answers;
};

class FakeDesktop : public Desktop
{
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return openSucceeds;
    }
    void setClipboardText(const QString& text) override
    {
        clipboard = text;
        ++clipboardWrites;
    }

    QList<QUrl> opened;
    bool openSucceeds = true;
    std::optional<QString> clipboard;
    int clipboardWrites = 0;
};

class FakePointer : public MousePointer
{
public:
    void setKind(PointerKind kind) override
    {
        m_kind = kind;
        history.push_back(kind);
    }
    PointerKind kind() const override { return m_kind; }

    std::vector<PointerKind> history;

private:
    PointerKind m_kind = PointerKind::Default;
};

// Keeps a run's records, for tests of the run without a window.
class RecordsKept : public RecordSink
{
public:
    QStringList headers;
    std::vector<FileRecord> records;
    RunEnd ended;

    void begin(const QStringList& columns, int) override { headers = columns; }
    bool take(FileRecord record) override
    {
        records.push_back(std::move(record));
        return true;
    }
    void end(const RunEnd& end) override { ended = end; }

    QString cell(int row, const QString& header) const
    {
        const qsizetype column = headers.indexOf(header);
        return column > 0 ? records.at(size_t(row)).cells.at(column) : QString();
    }
};
