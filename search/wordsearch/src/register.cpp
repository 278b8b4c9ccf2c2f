/*
 * Registers six search forms under their short names, each with a function that loads the form's
 * class. No form is loaded here; that happens when the function is called, so registration has to
 * come before the first request for one of these names.
 */
#include "wordsearch/register.h"

#include "app/available_forms.h"
#include "forms/forms_collection.h"
#include "wordsearch/box_phrase_search.h"
#include "wordsearch/box_word_search.h"
#include "wordsearch/document_phrase_search.h"
#include "wordsearch/document_word_search.h"
#include "wordsearch/file_phrase_search.h"
#include "wordsearch/file_word_search.h"

namespace brev::wordsearch {

void RegisterWordSearchForms() {
  app::RegisterForm("pak0", []() -> forms::Form& { return forms::Load<DocumentPhraseSearch>(); });
  app::RegisterForm("pdk0", []() -> forms::Form& { return forms::Load<FilePhraseSearch>(); });
  app::RegisterForm("sak0", []() -> forms::Form& { return forms::Load<DocumentWordSearch>(); });
  app::RegisterForm("sdk0", []() -> forms::Form& { return forms::Load<FileWordSearch>(); });
  app::RegisterForm("sboc", []() -> forms::Form& { return forms::Load<BoxWordSearch>(); });
  app::RegisterForm("PBK0", []() -> forms::Form& { return forms::Load<BoxPhraseSearch>(); });
}

}  // namespace brev::wordsearch
