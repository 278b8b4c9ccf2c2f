// The three lists' designs and their place in the program's form registry.
#include "app/available_forms.h"
#include "forms/forms_collection.h"
#include "results/global_search.h"
#include "results/result_list_form.h"

namespace brev::results {

// The design is a function-local static, built on the first call and kept until the program ends,
// so the reference stays good for forms created later. The hold size applies while the first page
// fills. Here it lies below the minimum, so an ordinary resize after that takes 8025 by 4365 up to
// 8070 by 4630.
const ListDesign& DocumentsListDesign() {
  static const ListDesign design{
      .kind = ListKind::Documents, .name = "sal0", .code = "SAL0", .tag = "sal0",
      .caption = "Result of document search by keywords", .heading = "MATCHED DOCUMENTS LIST",
      .list_view = "lsvTable", .ok = "ok", .print = "PrintDocs", .grid = 8, .unit_divisor = 96,
      .load_width = 8025, .load_height = 4365, .hold_width = 8025, .hold_height = 4365,
      .min_width = 8070, .min_height = 4630,
      .label_left = 120, .label_top = 30, .label_width = 7695, .label_height = 255,
      .view_left = 90, .view_top = 330, .view_width = 7710, .view_height = 3060,
      .button_top = 3525, .prev_left = 360, .next_left = 1365, .print_left = 4200, .ok_left = 5205,
      .cancel_left = 6210, .button_width = 972, .words_form = "sak0", .phrase_form = "pak0", .row_key = "File"};
  return design;
}

// The grid number must differ from the other lists' numbers, because it selects the column layout
// that is loaded and saved. The hold size equals the minimum size here, so the opening size passes
// the minimum check unchanged.
const ListDesign& FoldersListDesign() {
  static const ListDesign design{
      .kind = ListKind::Folders, .name = "sdl0", .code = "SDL0", .tag = "sdl0",
      .caption = "File words search result", .heading = "MATCHED FILES LIST",
      .list_view = "Table1", .ok = "OK", .print = "PrintFiles", .grid = 7, .unit_divisor = 85,
      .load_width = 8070, .load_height = 4630, .hold_width = 8000, .hold_height = 4630,
      .min_width = 8000, .min_height = 4630,
      .label_left = 60, .label_top = 30, .label_width = 7755, .label_height = 225,
      .view_left = 60, .view_top = 330, .view_width = 7725, .view_height = 2865,
      .button_top = 3315, .prev_left = 345, .next_left = 1410, .print_left = 4245, .ok_left = 5310,
      .cancel_left = 6375, .button_width = 1032, .words_form = "sdk0", .phrase_form = "pdk0", .row_key = "FileNo"};
  return design;
}

// The two search form names are the ones Cancel brings back. The row key is only a prefix: the
// third row on a page gets "BoxNo3".
const ListDesign& BoxesListDesign() {
  static const ListDesign design{
      .kind = ListKind::Boxes, .name = "BCL0", .code = "BCL0", .tag = "bcl0",
      .caption = "Box description and additional box content search result", .heading = "MATCHED BOXES LIST",
      .list_view = "Table1", .ok = "OK", .print = "PrintBoxes", .grid = 9, .unit_divisor = 85,
      .load_width = 8070, .load_height = 4630, .hold_width = 8000, .hold_height = 4630,
      .min_width = 8070, .min_height = 4630,
      .label_left = 120, .label_top = 30, .label_width = 7695, .label_height = 270,
      .view_left = 60, .view_top = 360, .view_width = 7695, .view_height = 3135,
      .button_top = 3600, .prev_left = 390, .next_left = 1455, .print_left = 4290, .ok_left = 5385,
      .cancel_left = 6480, .button_width = 1032, .words_form = "sboc", .phrase_form = "PBK0", .row_key = "BoxNo"};
  return design;
}

namespace {

// Loading by type passes no arguments, so the design travels as a template argument and each list
// becomes a type of its own with a default constructor.
template <const ListDesign& (*DesignOf)()>
class ResultList : public ResultListForm {
 public:
  ResultList() : ResultListForm(DesignOf()) {}
};

}  // namespace

// Each name registered here matches its design's name, letter case included. A form is loaded only
// when its function is called, not at registration.
void RegisterResultForms() {
  app::RegisterForm("sal0", [] () -> forms::Form& { return forms::Load<ResultList<DocumentsListDesign>>(); });
  app::RegisterForm("sdl0", [] () -> forms::Form& { return forms::Load<ResultList<FoldersListDesign>>(); });
  app::RegisterForm("BCL0", [] () -> forms::Form& { return forms::Load<ResultList<BoxesListDesign>>(); });
  RegisterGlobalSearchForms();
}

}  // namespace brev::results
