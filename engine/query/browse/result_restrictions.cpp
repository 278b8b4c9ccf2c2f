/*
 * Cuts the result of a find down to a maximum number of documents and then to those an outside
 * library accepts. Install_Result_Restrictions hangs both steps on the found-document operations;
 * the second runs only while the database has security visibility on. Each step copies the
 * references it keeps into a new list, exchanges that with the caller's and frees the old
 * references. The limit and the library's entry points share one state part.
 */
#include "engine/query/browse/result_restrictions.h"

#include <string>
#include <utility>

#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/frame/outside_library.h"
#include "engine/query/find/found_documents.h"
#include "engine/readers/frame/document_names.h"

namespace brev::engine {
namespace {

// Counted in references, while the authorisation counts documents, since each of those costs a
// record read and a library call.
constexpr std::int32_t kLimitBeatEvery = 1024;
constexpr std::int32_t kAuthoriseBeatEvery = 128;

using Auth_OpenableEx_Function = std::int32_t (*)(const char* index_folder, const char* path, std::int32_t zero,
                                                  std::int32_t kind);
using Auth_Openable_Function = std::int32_t (*)(const char* path, std::int32_t zero, std::int32_t kind);
using Prepare_For_WEP_Function = void (*)();

struct AuthorisationState : StatePart<AuthorisationState> {
  std::shared_ptr<Outside_Library> library;
  // Set by a failed load too, so a missing library is not looked for again on every find.
  bool load_tried = false;
  Auth_OpenableEx_Function openable_ex = nullptr;
  Auth_Openable_Function openable = nullptr;
  Prepare_For_WEP_Function prepare_for_wep = nullptr;
  std::int32_t maximum_documents = 0;
};

AuthorisationState& Authorisation() { return State().Part<AuthorisationState>(); }

void Bind_Authorisation_Library(AuthorisationState& a) {
  if (a.load_tried) return;
  a.load_tried = true;
  auto library = std::make_shared<Outside_Library>();
  if (!library->Load("TARQauth.dll")) return;
  a.openable_ex = reinterpret_cast<Auth_OpenableEx_Function>(library->Entry("Auth_OpenableEx"));
  a.openable = reinterpret_cast<Auth_Openable_Function>(library->Entry("Auth_Openable"));
  a.prepare_for_wep = reinterpret_cast<Prepare_For_WEP_Function>(library->Entry("Ext_Prepare_For_WEP"));
  // The entry points are usable only while the library is loaded, so the state holds on to it
  // beside them.
  a.library = std::move(library);
}

// Documents that are not plain files: SQL rows, mail, Notes and URL names.
std::int32_t Document_Kind(const TDocumentRecord& record, const std::string& name) {
  if (record.format == format::kSql || record.format == format::kEmail || record.format == format::kNotes) return -1;
  if (name.find("://") != std::string::npos) return -1;
  return 0;
}

// Copies the references of the documents `keep` accepts into a new list.
template <class Keep>
void Keep_Documents(Rlist& list, Keep keep) {
  Rlist kept;
  kept.Init_Rlist();
  std::int32_t documents = 0;
  const Rlist& source = list;  // read only: a list sharing its references is not copied first
  // Relies on the references of one document standing together: each group is put to the test once
  // and copied whole or not at all. An abort ends the scan, and the list then holds the documents
  // kept up to there.
  for (std::int32_t n = 1; n <= source.Live_Count() && !Aborted();) {
    const std::int32_t document = source.At(n).document;
    std::int32_t end = n;
    while (end <= source.Live_Count() && source.At(end).document == document) ++end;
    if (keep(document))
      for (std::int32_t i = n; i < end; ++i) Append_Reference(kept, source.At(i));
    if (++documents % kAuthoriseBeatEvery == 0) Send_Busy_Beat();
    n = end;
  }
  // Carried over by hand, because the exchange would otherwise give the caller the new list's
  // counter.
  kept.counter = list.counter;
  Exchange_Rlists(list, kept);
  // After the exchange this list holds the old references, so they are what is freed.
  kept.Free_Rlist();
}

}  // namespace

void Install_Result_Restrictions() {
  Found_Documents().Restrict_Result = [](Rlist& list) {
    // The limit goes first, so the library is asked about no more documents than that, and the
    // final result can be smaller: 100 kept and 30 refused leave 70.
    Limit_Result_Documents(list, Authorisation().maximum_documents);
    if (Database().security_visibility) Authorise_Result_Documents(list);
  };
}

void Limit_Result_Documents(Rlist& list, std::int32_t maximum) {
  if (maximum <= 0 || list.distinct_documents <= maximum) return;
  Rlist kept;
  kept.Init_Rlist();
  for (std::int32_t n = 1; n <= list.Live_Count() && !Aborted(); ++n) {
    const Hit_Reference& reference = std::as_const(list).At(n);  // read only, as above
    // The limit is tested against the document as well, so the last one keeps all its references.
    // With a maximum of 2 and documents 5 5 8 8 9, the second 8 still passes and 9 ends the loop.
    if (kept.distinct_documents == maximum && reference.document != kept.last_document) break;
    Append_Reference(kept, reference);
    if (n % kLimitBeatEvery == 0) Send_Busy_Beat();
  }
  kept.counter = list.counter;
  Exchange_Rlists(list, kept);
  kept.Free_Rlist();
}

void Authorise_Result_Documents(Rlist& list) {
  AuthorisationState& a = Authorisation();
  Bind_Authorisation_Library(a);
  if (a.openable_ex == nullptr && a.openable == nullptr) {
    // Failing closed: an unchecked result would show what the user may not see.
    if (list.Live_Count() > 0) Raise_Error(kErrorDetailOnly, "Authorisation library TARQauth.dll is not available");
    list.Init_Rlist();
    return;
  }
  DatabaseState& db = Database();
  const bool kept_letters = db.keep_drive_letters;
  // The setting belongs to the shared database state, so it is changed only for the scan and put
  // back after it.
  db.keep_drive_letters = true;
  const std::string index_folder = db.database_folder;
  Keep_Documents(list, [&](std::int32_t document) {
    TDocumentRecord record{};
    Read_Document_Record(record, document);
    const std::string name = Record_Name(record);
    // An archive member or attachment is authorised by the file that holds it.
    const std::string path = Get_Container_File_Name(Make_Document_Path(name, record.format));
    const std::int32_t kind = Document_Kind(record, name);
    // The two entry points answer in opposite ways: this one accepts with 0, the other with a low
    // byte that is not 0. This one is preferred when both are bound.
    if (a.openable_ex) return a.openable_ex(index_folder.c_str(), path.c_str(), 0, kind) == 0;
    return (a.openable(path.c_str(), 0, kind) & 0xFF) != 0;
  });
  db.keep_drive_letters = kept_letters;
}

void Unload_Authorisation_Module() {
  AuthorisationState& a = Authorisation();
  // Has to run before the library is released, as the function lives inside it.
  if (a.library && a.library->Loaded() && a.prepare_for_wep) a.prepare_for_wep();
  a.library.reset();
  a.openable_ex = nullptr;
  a.openable = nullptr;
  a.prepare_for_wep = nullptr;
  // Lets the next authorisation try to load the library again. The document limit is not reset
  // here.
  a.load_tried = false;
}

// A negative limit becomes 0, which means no limit.
void Set_Maximum_Found_Documents_Worker(std::int32_t limit) { Authorisation().maximum_documents = std::max(0, limit); }

}  // namespace brev::engine
