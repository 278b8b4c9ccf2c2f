// What the export units install once at engine start-up: their multiplex codes
// and the frame's reach into the finds.
#pragma once

namespace brev::engine {

// Called once at engine start-up. Code 108: whether a format converts to HTML.
void Register_HTML_Export_Code();

// Called once at engine start-up. Multiplex code 103: the annotations of a found document.
void Register_Annotation_Codes();

// Called once at engine start-up. The find codes of the multiplex entry and what database close asks of the find.
void Install_Find_Services();

// Called once at engine start-up. The codes of the found and open documents and the hit markup.
void Register_Document_Codes();

}  // namespace brev::engine
