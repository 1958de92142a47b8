#pragma once
// The page class of each tab of the parameter window.
class EditorPage;
class QWidget;
struct AppState;
namespace editor { class EventGate; }

// The page of tab (1..7), or null for a tab whose page is not built.
EditorPage *MakeEditorPage(int tab, AppState &st, editor::EventGate &gate, QWidget *parent);
