// Where the parcel labels join the fiscal document window.
#pragma once

/// Installs the document window's button for the parcels' labels.
void register_parcel_labels();
