#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace velmora {

// One choice of a selector: the label shown and the value chosen (an integer
// for SelectBox and OptionList; any value with equality for Segmented).
class OptionItem
{
    Q_GADGET
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QVariant value READ value CONSTANT)

public:
    OptionItem() = default;
    OptionItem(QString label, QVariant value) : label_(std::move(label)), value_(std::move(value)) { }

    QString label() const { return label_; }
    QVariant value() const { return value_; }

    // An OptionItem, or a QML object or map with "label" and "value".
    static OptionItem from(const QVariant &item);

    friend bool operator==(const OptionItem &a, const OptionItem &b)
    {
        return a.label_ == b.label_ && a.value_ == b.value_;
    }

private:
    QString label_;
    QVariant value_;
};

QVariantList toVariantList(const QList<OptionItem> &items);

} // namespace velmora
