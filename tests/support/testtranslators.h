#pragma once

// Translators for tests that check texts follow the language in force when they are made.

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QTranslator>

// A translator whose "translation" of every text is the text itself between ‹ and ›, so
// that a test can tell which texts went through the translator in force when they were
// made. Installed for its lifetime.
class TMarkingTranslator final : public QTranslator
{
public:
    TMarkingTranslator() { QCoreApplication::installTranslator(this); }
    ~TMarkingTranslator() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return Marked(QString::fromUtf8(source));
    }

    static QString Marked(const QString &text) { return u'‹' + text + u'›'; }
};

// A translator made from a few phrases, installed for its lifetime, so that a test can
// see texts in another language without a compiled catalogue. Texts it does not know
// keep their source.
class PhraseTranslator final : public QTranslator
{
public:
    struct Phrase
    {
        const char *context;
        const char *source;
        QString translation;
    };

    explicit PhraseTranslator(const QList<Phrase> &phrases)
    {
        for (const Phrase &phrase : phrases)
            m_phrases.insert(key(phrase.context, phrase.source), phrase.translation);
        QCoreApplication::installTranslator(this);
    }
    ~PhraseTranslator() override { QCoreApplication::removeTranslator(this); }
    PhraseTranslator(const PhraseTranslator &) = delete;
    PhraseTranslator &operator=(const PhraseTranslator &) = delete;

    bool isEmpty() const override { return m_phrases.isEmpty(); }
    QString translate(const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        return m_phrases.value(key(context, sourceText));
    }

private:
    static QString key(const char *context, const char *source)
    {
        return QString::fromUtf8(context) + u'\x4' + QString::fromUtf8(source);
    }

    QHash<QString, QString> m_phrases;
};
