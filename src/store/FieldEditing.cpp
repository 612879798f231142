/*
 * Converts the value to the field's stored type and compares it with the current content before
 * editing, so an unchanged value causes no edit and no post.
 */
#include "store/FieldEditing.h"

#include "store/Cursor.h"
#include "store/Record.h"

void PostFieldValue(Cursor& cursor, const QString& sFieldName, const QVariant& value) {
    if (!cursor.Active() || cursor.IsEmpty())
        return;
    Field field = cursor.FieldByName(sFieldName);
    const QVariant stored = FieldValues::Coerce(value, field.Def());
    // Text fields are compared as strings, which makes a null text equal to "".
    const bool bText = field.Def().type == FieldType::String || field.Def().type == FieldType::Memo;
    if (bText ? field.AsString() == stored.toString() : field.Value() == stored)
        return;
    // An insert or edit already in progress keeps its state and is posted as it is.
    if (cursor.State() == DataSetState::Browse)
        cursor.Edit();
    field.SetValue(stored);
    cursor.Post();
}
