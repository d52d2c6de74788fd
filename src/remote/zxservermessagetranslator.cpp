#include "zxservermessagetranslator.h"

#include <memory>
#include <mutex>

namespace {
std::mutex g_lock;
// Shared, so that a call under way keeps the translator it started with while the
// language changes.
std::shared_ptr<const TZxServerMessageTranslator> g_translator;
} // namespace

void SetServerMessageTranslator(TZxServerMessageTranslator translator)
{
    auto installed =
        translator ? std::make_shared<const TZxServerMessageTranslator>(std::move(translator)) : nullptr;
    std::lock_guard<std::mutex> lock(g_lock);
    g_translator = std::move(installed);
}

QString TranslateServerMessage(const QString &message)
{
    std::shared_ptr<const TZxServerMessageTranslator> translator;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        translator = g_translator;
    }
    return translator ? (*translator)(message) : message;
}
