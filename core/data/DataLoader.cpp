/*
 * Supplies the non-template parts of DataLoader: the premium check behind ChooseResource and the
 * root lookup with which SetUpData finds its rows.
 */
#include "core/data/DataLoader.h"

#include "core/Hollowfield.h"

namespace datatables {

bool freemiumFeaturesOff() {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->deactivateFreemiumFeatures;
}

pugi::xml_node rootElement(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.last_child(); n; n = n.previous_sibling()) {
        if (n.type() == pugi::node_element) return n;
    }
    return {};
}

}  // namespace datatables
