#pragma once

#include <QCoreApplication>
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
