/*
 * Copies text into the target's `text` property by name, skipping a target that is gone and text
 * that already matches.
 */
#include "ui/textboxwriter.h"

#include <QVariant>

namespace velmora {

void TextBoxWriter::setTarget(QObject *target)
{
    if (target_ == target)
        return;
    target_ = target;
    emit targetChanged();
}

void TextBoxWriter::write(const QString &text)
{
    if (target_ && target_->property("text").toString() != text)
        target_->setProperty("text", text);
}

} // namespace velmora
