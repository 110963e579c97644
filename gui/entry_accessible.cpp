#include "gui/entry_accessible.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "gui/gtk.h"

namespace gui {

namespace {

// GAIL's text functions for an entry, which ours call for all but the run's bounds.
const AtkTextIface* gail_text = nullptr;
AtkStateSet* (*gail_ref_state_set)(AtkObject* accessible) = nullptr;

// The run of the entry's own text attributes (an input method's, while it composes) that holds
// the character at the offset, as [start, end) in characters of the text.
std::pair<gint, gint> RunAround(PangoLayout* layout, const gchar* text, gint offset) {
  const gint bytes = static_cast<gint>(std::strlen(text));
  offset = std::clamp(offset, 0, static_cast<gint>(g_utf8_strlen(text, bytes)));
  const gint index = static_cast<gint>(g_utf8_offset_to_pointer(text, offset) - text);
  gint start = 0;
  gint end = bytes;
  if (PangoAttrList* attributes = pango_layout_get_attributes(layout)) {
    PangoAttrIterator* run = pango_attr_list_get_iterator(attributes);
    do {
      pango_attr_iterator_range(run, &start, &end);
    } while (!(index >= start && index < end) && pango_attr_iterator_next(run));
    pango_attr_iterator_destroy(run);
    // The last run goes on past the text, to the end of any text.
    start = std::min(start, bytes);
    end = std::min(end, bytes);
  }
  return {static_cast<gint>(g_utf8_pointer_to_offset(text, text + start)),
          static_cast<gint>(g_utf8_pointer_to_offset(text, text + end))};
}

AtkAttributeSet* RunAttributes(AtkText* text, gint offset, gint* start, gint* end) {
  AtkAttributeSet* attributes = gail_text->get_run_attributes(text, offset, start, end);
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(text));
  if (widget == nullptr) return attributes;  // the field is gone
  std::tie(*start, *end) = RunAround(gtk_entry_get_layout(GTK_ENTRY(widget)),
                                     gtk_entry_get_text(GTK_ENTRY(widget)), offset);
  return attributes;
}

void InitText(gpointer iface, gpointer) {
  auto* text = static_cast<AtkTextIface*>(iface);
  gail_text = static_cast<const AtkTextIface*>(g_type_interface_peek_parent(text));
  text->get_run_attributes = RunAttributes;
}

// GAIL reports a field's focus as the field takes it, but counts it focused only from its next
// idle moment on: a screen reader that asks in between (Orca does, on a busy machine) finds the
// field unfocused and passes over the focus; the caret's move then makes the field its focus
// without naming it. From the report on, the field counts as focused.
AtkStateSet* RefStateSet(AtkObject* accessible) {
  AtkStateSet* states = gail_ref_state_set(accessible);
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  if (widget != nullptr && gtk_widget_has_focus(widget)) {
    atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  }
  return states;
}

void InitClass(gpointer klass, gpointer) {
  gail_ref_state_set = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass))->ref_state_set;
  ATK_OBJECT_CLASS(klass)->ref_state_set = RefStateSet;
}

GType accessible_type = G_TYPE_INVALID;

// GAIL's accessible for an entry, with its text interface overridden. GAIL's type is known only
// at run time, from the factory that it registered for entries.
GType DeriveAccessibleType(GType gail_entry) {
  GTypeQuery gail;
  g_type_query(gail_entry, &gail);
  GTypeInfo info{};
  info.class_size = static_cast<guint16>(gail.class_size);
  info.class_init = InitClass;
  info.instance_size = static_cast<guint16>(gail.instance_size);
  const GType type =
      g_type_register_static(gail_entry, "QuillfenEntryAccessible", &info, GTypeFlags{});
  const GInterfaceInfo text{InitText, nullptr, nullptr};
  g_type_add_interface_static(type, ATK_TYPE_TEXT, &text);
  return type;
}

AtkObject* CreateAccessible(GObject* entry) {
  auto* accessible = static_cast<AtkObject*>(g_object_new(accessible_type, nullptr));
  atk_object_initialize(accessible, entry);
  return accessible;
}

GType AccessibleType() { return accessible_type; }

void InitFactoryClass(gpointer klass, gpointer) {
  auto* factory = ATK_OBJECT_FACTORY_CLASS(klass);
  factory->create_accessible = CreateAccessible;
  factory->get_accessible_type = AccessibleType;
}

}  // namespace

void UseEntryAccessibleInCharacters() {
  if (accessible_type != G_TYPE_INVALID || atk_get_toolkit_name() == nullptr) return;
  AtkRegistry* registry = atk_get_default_registry();
  const GType gail_entry =
      atk_object_factory_get_accessible_type(atk_registry_get_factory(registry, GTK_TYPE_ENTRY));
  if (!g_type_is_a(gail_entry, ATK_TYPE_TEXT) || !g_type_is_a(gail_entry, GTK_TYPE_ACCESSIBLE)) {
    return;
  }
  accessible_type = DeriveAccessibleType(gail_entry);
  const GType factory = g_type_register_static_simple(
      ATK_TYPE_OBJECT_FACTORY, "QuillfenEntryAccessibleFactory", sizeof(AtkObjectFactoryClass),
      InitFactoryClass, sizeof(AtkObjectFactory), nullptr, GTypeFlags{});
  atk_registry_set_factory_type(registry, GTK_TYPE_ENTRY, factory);
}

}  // namespace gui
