#pragma once

// Registers the patient documents with the entry window: its document
// buttons, the entitlement panel and the save's notice offer.
namespace lum::documents {

void registerDocuments();

} // namespace lum::documents
