/*
 * Two kinds of binding work on one combo box: one rebuilds its items from an array controller, the
 * other keeps the chosen item equal to a model value. They know each other only as children of the
 * same box. After each rebuild the content binding refreshes its siblings, which find their item
 * again from the model, so the two can be created in either order.
 */
#include "kit/bind/Bind.h"
#include "kit/controllers/ArrayController.h"
#include "kit/controllers/Markers.h"
#include "kit/controllers/Observation.h"
#include "kit/data/Object.h"

#include <QComboBox>

namespace kit::bind {

namespace {

using data::Object;

// After the items change, the bindings of the chosen item show their value again.
void refreshSelectionBindings(QComboBox* box, const Binding* except) {
    // Bindings are direct children of their widget, so this finds those of the box itself. The
    // caller passes itself as the exception; otherwise its refresh would rebuild the items and
    // come back here without end.
    for (Binding* binding : box->findChildren<Binding*>(QString(), Qt::FindDirectChildrenOnly))
        if (binding != except) binding->refresh();
}

class ContentBinding final : public Binding {
public:
    ContentBinding(QComboBox* box, controllers::ArrayController* content, const QString& displayKeyPath,
                   Options options)
        // Following the shown names follows the list too: one rebuild per change.
        : Binding(box, content, QStringLiteral("arrangedObjects"), observedPath(displayKeyPath),
                  std::move(options))
        , box_(box)
        , displayKeyPath_(displayKeyPath) {
        refresh();
    }

protected:
    void updateControl() override {
        const auto objects = modelValue().value<data::ObjectList>();
        // Clearing and refilling moves the current index several times; blocked signals keep
        // listeners of the box from taking these steps for real choices.
        const QSignalBlocker blocker(box_);
        box_->clear();
        // This item carries no data, so it reads back as a null object. That is how an empty
        // relationship finds it in indexOf, and how choosing it writes no object.
        if (!options().nullPlaceholder.isEmpty()) box_->addItem(options().nullPlaceholder);
        for (Object* object : objects)
            box_->addItem(textFor(object->valueForKeyPath(displayKeyPath_)), QVariant::fromValue(object));
        refreshSelectionBindings(box_, this);
    }

private:
    static QString observedPath(const QString& displayKeyPath) {
        const QString list = QStringLiteral("arrangedObjects");
        return displayKeyPath.isEmpty() ? list : list + QLatin1Char('.') + displayKeyPath;
    }

    QComboBox* box_;
    QString displayKeyPath_;
};

class SelectionBinding final : public Binding {
public:
    enum class Kind { Object, Value };

    SelectionBinding(QComboBox* box, QObject* source, const QString& keyPath, Options options, Kind kind)
        : Binding(box, source, keyPath, std::move(options))
        , box_(box)
        , kind_(kind) {
        // The activated signal comes from the user's choice and not from setCurrentIndex, so
        // showing a model value never writes it back.
        connect(box, &QComboBox::activated, this, [this](int index) { writeValue(itemValue(index)); });
        refresh();
    }

protected:
    void updateControl() override {
        const QVariant value = displayValue();
        const QSignalBlocker blocker(box_);
        // A marker selects no item. The placeholder text set next is visible only while the index
        // is -1, so it does not cover a chosen item.
        box_->setCurrentIndex(controllers::isMarker(value) ? -1 : indexOf(value));
        box_->setPlaceholderText(placeholderFor(value));
        updateEnabled();
    }

private:
    QVariant itemValue(int index) const {
        if (kind_ == Kind::Object) {
            auto* object = box_->itemData(index).value<Object*>();
            return QVariant::fromValue(object);
        }
        const QVariant data = box_->itemData(index);
        return data.isValid() ? data : QVariant(box_->itemText(index));
    }

    // Answers the first match, or -1 when the value is not among the items, which leaves the box
    // without a choice. A null object matches the first item without an object, if there is one.
    int indexOf(const QVariant& value) const {
        if (kind_ == Kind::Object) {
            auto* object = value.value<Object*>();
            for (int i = 0; i < box_->count(); ++i)
                if (box_->itemData(i).value<Object*>() == object) return i;
            return -1;
        }
        for (int i = 0; i < box_->count(); ++i)
            if (itemValue(i) == value) return i;
        return -1;
    }

    QComboBox* box_;
    Kind kind_;
};

} // namespace

Binding* content(QComboBox* box, controllers::ArrayController* content, const QString& displayKeyPath,
                 Options options) {
    // The box becomes the binding's parent and deletes it, so the caller must not.
    return new ContentBinding(box, content, displayKeyPath, std::move(options));
}

Binding* selectedObject(QComboBox* box, QObject* source, const QString& keyPath, Options options) {
    return new SelectionBinding(box, source, keyPath, std::move(options), SelectionBinding::Kind::Object);
}

Binding* selectedValue(QComboBox* box, QObject* source, const QString& keyPath, Options options) {
    return new SelectionBinding(box, source, keyPath, std::move(options), SelectionBinding::Kind::Value);
}

} // namespace kit::bind
