/*
 * Shows SQL text read-only in a Scintilla editor with SQL highlighting, a monospaced font and a
 * line-number margin; the single button closes the window by rejecting it.
 */
#include "zxeditor.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tfmzxeditor::Tfmzxeditor(QWidget *parent) : Tzxforms(QStringLiteral("Tfmzxeditor"), parent)
{
    FormCreate();
    setWindowTitle(tr("Редактор"));

    edEditor = new QsciScintilla(this);
    edEditor->setObjectName(QStringLiteral("edEditor"));
    auto *lexer = new QsciLexerSQL(edEditor);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    lexer->setDefaultFont(mono);
    lexer->setFont(mono);
    edEditor->setLexer(lexer);
    edEditor->setMarginLineNumbers(0, true);
    // The margin is as wide as the text "00000", room for five-digit line numbers.
    edEditor->setMarginWidth(0, QStringLiteral("00000"));
    edEditor->setUtf8(true);

    auto *paButtons = new QWidget(this);
    paButtons->setObjectName(QStringLiteral("paButtons"));
    paButtons->setFixedHeight(36);
    btnOk = new QPushButton(tr("Закрыть"), paButtons);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto *buttons = new QHBoxLayout(paButtons);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edEditor, 1);
    layout->addWidget(paButtons);
}

int Tfmzxeditor::ShowSQL(const QString &SQLInp)
{
    // Read-only is lifted only for setText and put back before the modal run, so the text can be
    // loaded but the person cannot change it.
    edEditor->setReadOnly(false);
    edEditor->setText(SQLInp);
    edEditor->setReadOnly(true);
    // This is the base window's exec, which schedules the window's deletion after it returns; the
    // only button rejects.
    return exec();
}
