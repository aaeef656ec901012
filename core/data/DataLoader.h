#pragma once
// The single-instance loader of one XML data table. A concrete table names its resource and may
// arrange its rows itself:
//
//   class CoinStoreRow : public DataSet { void Init() override { GetValue("id", id); } int id = 0; };
//   class CoinStoreData : public DataLoader<CoinStoreRow, CoinStoreData> {
//   public:
//       using Data = CoinStoreRow;
//       std::string GetFilePath() override { return "coin_store_data"; }
//   };
//   CoinStoreData::Instance().Info();
//
// C++ cannot name a nested class of a class in its own base list, so the row class is declared
// beside its loader and exposed as `Loader::Data`. The table loads on the first Instance() and is
// never reloaded while the engine lives; a new engine starts without it.
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/DataSet.h"
#include "core/data/XMLHelpers.h"
#include "engine/StaticRegistry.h"

namespace datatables {
// True when the app root asks for the non-premium tables; without an app root the game is premium.
bool freemiumFeaturesOff();
// The document's last top-level element: the table's root.
pugi::xml_node rootElement(const pugi::xml_document& doc);
}  // namespace datatables

template <typename Data, typename Type>
class DataLoader {
  public:
    virtual ~DataLoader() = default;
    DataLoader(const DataLoader&) = delete;
    DataLoader& operator=(const DataLoader&) = delete;

    static Type& Instance() {
        if (!_instance) {
            static const bool resetRegistered = [] {
                engine::StaticRegistry::add([] { _instance.reset(); });
                return true;
            }();
            (void)resetRegistered;
            auto loader = std::make_unique<Type>();
            DataLoader& base = *loader;
            base.LoadXML();
            base.SetUpData();
            _instance = std::move(loader);
        }
        return *_instance;
    }

    // The parsed resource; null when it was missing or malformed.
    const std::shared_ptr<pugi::xml_document>& XMLDoc() const { return _xmlDoc; }
    // The rows in document order, as a new list each time.
    std::vector<std::shared_ptr<Data>> Info() const { return _dataSet; }

    // The resource name; the base has none.
    virtual std::string GetFilePath() { return {}; }

  protected:
    DataLoader() = default;

    // One row per child element of the root, in document order.
    virtual void SetUpData() {
        if (!_xmlDoc) return;
        const pugi::xml_node root = datatables::rootElement(*_xmlDoc);
        _dataSet.reserve(_dataSet.size() + static_cast<std::size_t>(std::distance(root.begin(), root.end())));
        for (pugi::xml_node element : root.children()) {
            if (element.type() != pugi::node_element) continue;
            auto row = std::make_shared<Data>();
            static_cast<DataSet&>(*row).Init(element);
            _dataSet.push_back(std::move(row));
        }
    }

    void LoadXML() { _xmlDoc = XMLHelpers::LoadXML(GetFilePath()); }

    // `premium`, or `nonPremium` when the app root deactivates the freemium features.
    static std::string ChooseResource(std::string_view premium, std::string_view nonPremium) {
        return std::string(datatables::freemiumFeaturesOff() ? nonPremium : premium);
    }

    std::shared_ptr<pugi::xml_document> _xmlDoc;
    std::vector<std::shared_ptr<Data>> _dataSet;

  private:
    static inline std::unique_ptr<Type> _instance;
};
