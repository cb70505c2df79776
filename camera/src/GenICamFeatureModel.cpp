// The feature model of a GenICam camera: its node map, through Aravis.
//
// What the node map declares (names, types, texts, visibility, units, entries, selectors,
// dependencies, polling times) is gathered once per downloaded node map by walking its document,
// which sends nothing to the camera. What can change (values, availability, locks, bounds) is
// read from the camera on each call, through Aravis's node evaluation, which reads each register
// a value depends on once. Every call runs through GenICamDevice::WithDevice, under the device's
// request serialisation.
#include "FeatureModel.h"
#include "GenICamSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace Corvane2Camera::detail {

using Corvane2::CameraStatus;

// Holds the device's lock for the whole of request, so the register reads and writes of one call
// are not mixed with those of another call made through here. When UsableLocked refuses, request
// is never run, so whatever it would have filled in, such as an error text, stays as it was.
CameraStatus GenICamDevice::WithDevice(const std::function<CameraStatus(ArvDevice*)>& request)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return usable;
    const CameraStatus status = request(m_device);
    // The loss is recorded while the lock is still held, so the next request through here already
    // meets the new state. The status is still passed on, and Run turns it into a text for the
    // caller.
    if (status == CameraStatus::ControlLost)
        MarkLost();
    return status;
}

namespace {

// The longest register value read as hex: a register feature is a block of bytes, e.g. a LUT.
constexpr guint64 kMaxRegisterLength = 4096;

/// The status and the reason for an Aravis error.
CameraStatus StatusOf(const GError* error, std::string* reason)
{
    // The reason is cut at kMaxTextLength bytes, and strnlen stops reading there too. Without an
    // error, a message or a place to put it, reason keeps its old content and only the status is
    // returned.
    if (error != nullptr && reason != nullptr && error->message != nullptr)
        reason->assign(error->message, ::strnlen(error->message, kMaxTextLength));
    return StatusOfError(error);
}

// Copies a C string from Aravis into an owned string of at most kMaxTextLength bytes. Null becomes
// an empty string, so callers can test empty() for a property that was not declared.
std::string Text(const char* text)
{
    return text != nullptr ? std::string(text, ::strnlen(text, kMaxTextLength)) : std::string();
}

FeatureAccess AccessOf(ArvGcAccessMode mode)
{
    switch (mode) {
    case ARV_GC_ACCESS_MODE_RO:
        return FeatureAccess::ReadOnly;
    case ARV_GC_ACCESS_MODE_WO:
        return FeatureAccess::WriteOnly;
    case ARV_GC_ACCESS_MODE_RW:
        return FeatureAccess::ReadWrite;
    // An undefined mode ends up here as well, and State then reports no access and Write refuses
    // the feature.
    default:
        return FeatureAccess::None;
    }
}

FeatureVisibility VisibilityOf(ArvGcVisibility visibility)
{
    switch (visibility) {
    case ARV_GC_VISIBILITY_INVISIBLE:
        return FeatureVisibility::Invisible;
    case ARV_GC_VISIBILITY_GURU:
        return FeatureVisibility::Guru;
    case ARV_GC_VISIBILITY_EXPERT:
        return FeatureVisibility::Expert;
    // A visibility the node map leaves undefined counts as Beginner, so such a feature is shown
    // rather than hidden.
    default:
        return FeatureVisibility::Beginner;
    }
}

FeatureRepresentation RepresentationOf(ArvGcRepresentation representation)
{
    switch (representation) {
    case ARV_GC_REPRESENTATION_LINEAR:
        return FeatureRepresentation::Linear;
    case ARV_GC_REPRESENTATION_LOGARITHMIC:
        return FeatureRepresentation::Logarithmic;
    case ARV_GC_REPRESENTATION_BOOLEAN:
        return FeatureRepresentation::Boolean;
    case ARV_GC_REPRESENTATION_PURE_NUMBER:
        return FeatureRepresentation::PureNumber;
    case ARV_GC_REPRESENTATION_HEX_NUMBER:
        return FeatureRepresentation::HexNumber;
    case ARV_GC_REPRESENTATION_IPV4_ADDRESS:
        return FeatureRepresentation::IPv4Address;
    case ARV_GC_REPRESENTATION_MAC_ADDRESS:
        return FeatureRepresentation::MacAddress;
    default:
        return FeatureRepresentation::Unspecified;
    }
}

/// The feature type of a node, or false for a node that is no feature of the tree (entries,
/// ports, formula helpers that are neither numbers nor texts).
bool TypeOf(ArvGcNode* node, FeatureType* type)
{
    // The order of the tests matters, because one Aravis node can answer to several of these
    // types. An enumeration also implements the integer interface, and an integer, float or string
    // register is a register too. So Enumeration comes before Integer, and Register comes last and
    // takes only what has no more exact type.
    if (ARV_IS_GC_CATEGORY(node))
        *type = FeatureType::Category;
    else if (ARV_IS_GC_COMMAND(node))
        *type = FeatureType::Command;
    else if (ARV_IS_GC_ENUMERATION(node))
        *type = FeatureType::Enumeration;
    else if (ARV_IS_GC_BOOLEAN(node))
        *type = FeatureType::Boolean;
    else if (ARV_IS_GC_STRING(node))
        *type = FeatureType::String;
    else if (ARV_IS_GC_FLOAT(node))
        *type = FeatureType::Float;
    else if (ARV_IS_GC_INTEGER(node))
        *type = FeatureType::Integer;
    else if (ARV_IS_GC_REGISTER(node))
        *type = FeatureType::Register;
    else
        return false;
    return true;
}

// Property kinds through which one node's value, range, access or lock depends on another's.
bool IsDependency(ArvGcPropertyNodeType type)
{
    // pInvalidator and pSelected are not among these kinds. Collect keeps invalidators in a set of
    // their own, and selection is read from the selector interface in Walk. Adding a kind here
    // also marks its targets as referenced, which can hide them from the feature list.
    switch (type) {
    case ARV_GC_PROPERTY_NODE_TYPE_P_VALUE:
    case ARV_GC_PROPERTY_NODE_TYPE_P_ADDRESS:
    case ARV_GC_PROPERTY_NODE_TYPE_P_IS_IMPLEMENTED:
    case ARV_GC_PROPERTY_NODE_TYPE_P_IS_LOCKED:
    case ARV_GC_PROPERTY_NODE_TYPE_P_IS_AVAILABLE:
    case ARV_GC_PROPERTY_NODE_TYPE_P_MINIMUM:
    case ARV_GC_PROPERTY_NODE_TYPE_P_MAXIMUM:
    case ARV_GC_PROPERTY_NODE_TYPE_P_INCREMENT:
    case ARV_GC_PROPERTY_NODE_TYPE_P_INDEX:
    case ARV_GC_PROPERTY_NODE_TYPE_P_LENGTH:
    case ARV_GC_PROPERTY_NODE_TYPE_P_VARIABLE:
    case ARV_GC_PROPERTY_NODE_TYPE_P_COMMAND_VALUE:
    case ARV_GC_PROPERTY_NODE_TYPE_P_VALUE_INDEXED:
    case ARV_GC_PROPERTY_NODE_TYPE_P_VALUE_DEFAULT:
        return true;
    default:
        return false;
    }
}

std::string NameOf(ArvGcNode* node)
{
    // The type check also fails for null, so a link that leads to no node, or to one that is no
    // feature node, gives an empty name that callers can skip.
    return ARV_IS_GC_FEATURE_NODE(node) ? Text(arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(node))) : "";
}

/// What the node map declares, gathered once per node map.
struct Tree {
    // Walk and Collect fill a node from its own element. The fields that need the whole map
    // (listed, referenced, selectedBy, invalidates and the final lockNode) are completed in
    // BuildTree.
    struct Node {
        FeatureInfo info;
        // Says only that TypeOf found a type. Registers and converters with a number or a text
        // pass as well, and it is Shown that keeps such helpers out of the list.
        bool isFeature = false;  // a feature of the tree (not a register, converter or entry only)
        bool listed = false;     // a category lists it
        bool referenced = false; // another node depends on it (a helper of the node map)
        bool hasIncrement = false;
        std::set<std::string> dependsOn;   // value, range, access and lock dependencies
        // A subset of dependsOn, kept apart because only these links tell which nodes a write
        // passes through.
        std::set<std::string> valueOf;     // pValue targets: where a write goes
        std::set<std::string> invalidators; // its registers are stale after these change
        // First the direct target of pIsLocked. BuildTree replaces it with the nearest shown
        // feature behind it, and leaves the direct target in place if it finds none.
        std::string lockNode;               // pIsLocked's node
        // The node's index in Tree::order. The map is sorted by name, so this is what brings
        // document order back.
        std::size_t order = 0;
    };
    std::map<std::string, Node> nodes;
    std::vector<std::string> order; // every named node, document order
    std::vector<std::string> features; // the tree's features, document order

    // A category's listing wins over being referenced. A register that is only the pValue of
    // another node is referenced and not listed, so it is hidden. A listed feature that a formula
    // also uses stays shown, and so does an unlisted feature that no node depends on. Valid only
    // after BuildTree has set both flags.
    bool Shown(const Node& node) const
    {
        return node.isFeature && (node.listed || !node.referenced);
    }
};

// Gathers the links and properties among an element's direct children into node. With entries true
// the element is an entry of an enumeration: its dependencies still count for the enumeration, but
// its polling time, value target and lock do not, since they describe the entry and not the
// enumeration.
void Collect(ArvDomNode* element, Tree::Node* node, bool entries)
{
    for (ArvDomNode* child = arv_dom_node_get_first_child(element); child != nullptr;
         child = arv_dom_node_get_next_sibling(child)) {
        if (ARV_IS_GC_PROPERTY_NODE(child)) {
            auto* property = ARV_GC_PROPERTY_NODE(child);
            const ArvGcPropertyNodeType type = arv_gc_property_node_get_node_type(property);
            if (type == ARV_GC_PROPERTY_NODE_TYPE_POLLING_TIME && !entries) {
                // A polling time that cannot be read, or is zero or negative, is dropped, and the
                // field keeps its default. One bad property does not stop the tree from being
                // built.
                GError* error = nullptr;
                const gint64 ms = arv_gc_property_node_get_int64(property, &error);
                if (error != nullptr)
                    g_error_free(error);
                else if (ms > 0)
                    node->info.pollingTimeMs = ms;
            }
            // Remembered because State and Write ask Aravis for a float's increment only when the
            // node map declares one.
            if (type == ARV_GC_PROPERTY_NODE_TYPE_INCREMENT || type == ARV_GC_PROPERTY_NODE_TYPE_P_INCREMENT)
                node->hasIncrement = true;
            const bool pointer = IsDependency(type) || type == ARV_GC_PROPERTY_NODE_TYPE_P_INVALIDATOR;
            if (!pointer)
                continue;
            const std::string target = NameOf(arv_gc_property_node_get_linked_node(property));
            if (target.empty())
                continue;
            // An invalidator is not put into dependsOn. So being named as an invalidator does not
            // make a node referenced, and cannot by itself hide it from the feature list.
            if (type == ARV_GC_PROPERTY_NODE_TYPE_P_INVALIDATOR) {
                node->invalidators.insert(target);
                continue;
            }
            // A pValue target goes into both sets: here as something the value depends on, and
            // below into valueOf as the place a write goes to.
            node->dependsOn.insert(target);
            if (type == ARV_GC_PROPERTY_NODE_TYPE_P_VALUE && !entries)
                node->valueOf.insert(target);
            if (type == ARV_GC_PROPERTY_NODE_TYPE_P_IS_LOCKED && !entries)
                node->lockNode = target;
        } else if (ARV_IS_GC_ENUM_ENTRY(child)) {
            Collect(child, node, true); // an entry's availability is the enumeration's
        }
    }
}

// Adds each named feature node below element to the tree in document order, calling itself for
// nested elements. It reads only what the node itself states. Links between nodes wait for
// BuildTree, because a node may name another that comes later in the document.
void Walk(ArvDomNode* element, Tree* tree)
{
    for (ArvDomNode* child = arv_dom_node_get_first_child(element); child != nullptr;
         child = arv_dom_node_get_next_sibling(child)) {
        // Entries and ports get no node of their own. Entries reach the tree through their
        // enumeration, by Collect and the entry list. Elements without a feature of their own,
        // such as groups, are only passed through to the nodes inside them.
        if (!ARV_IS_GC_FEATURE_NODE(child) || ARV_IS_GC_ENUM_ENTRY(child) || ARV_IS_GC_PORT(child)) {
            if (ARV_IS_GC_NODE(child) && !ARV_IS_GC_PROPERTY_NODE(child))
                Walk(child, tree); // e.g. a StructReg's entries
            continue;
        }
        auto* feature = ARV_GC_FEATURE_NODE(child);
        const std::string name = NameOf(ARV_GC_NODE(child));
        // The first node of a name wins. A later one with the same name is skipped together with
        // whatever is nested in it, so names stay unique and order holds each name once.
        if (name.empty() || tree->nodes.count(name) != 0)
            continue;
        Tree::Node& node = tree->nodes[name];
        // Taken before the name is appended, so it equals the name's index: the first node gets 0,
        // the second 1.
        node.order = tree->order.size();
        tree->order.push_back(name);
        FeatureInfo& info = node.info;
        info.name = name;
        info.displayName = Text(arv_gc_feature_node_get_display_name(feature));
        // The display name is thus never empty for a node in the tree.
        if (info.displayName.empty())
            info.displayName = name;
        info.tooltip = Text(arv_gc_feature_node_get_tooltip(feature));
        info.description = Text(arv_gc_feature_node_get_description(feature));
        info.visibility = VisibilityOf(arv_gc_feature_node_get_visibility(feature));
        // Stored once with the tree. State narrows it by availability and lock at the time of the
        // call, while SettingsFeatures judges by this declared value alone.
        info.declaredAccess = AccessOf(arv_gc_feature_node_get_actual_access_mode(feature));
        node.isFeature = TypeOf(ARV_GC_NODE(child), &info.type);
        if (info.type == FeatureType::Category) {
            info.declaredAccess = FeatureAccess::ReadOnly;
            // The names are kept as the category lists them, even if no node bears one of them.
            // BuildTree looks each up before marking it as listed.
            for (const GSList* f = arv_gc_category_get_features(ARV_GC_CATEGORY(child)); f != nullptr; f = f->next)
                info.children.push_back(Text(static_cast<const char*>(f->data)));
        } else if (info.type == FeatureType::Enumeration) {
            // Aravis keeps the entries last first: listed here in the file's order.
            for (const GSList* e = arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(child)); e != nullptr;
                 e = e->next)
                info.entries.insert(info.entries.begin(), NameOf(ARV_GC_NODE(e->data)));
        } else if (info.type == FeatureType::Float) {
            info.unit = Text(arv_gc_float_get_unit(ARV_GC_FLOAT(child)));
            info.representation = RepresentationOf(arv_gc_float_get_representation(ARV_GC_FLOAT(child)));
        } else if (info.type == FeatureType::Integer) {
            info.unit = Text(arv_gc_integer_get_unit(ARV_GC_INTEGER(child)));
            info.representation = RepresentationOf(arv_gc_integer_get_representation(ARV_GC_INTEGER(child)));
        }
        // A node can have the selector interface and still select nothing, so is_selector is asked
        // as well.
        if (ARV_IS_GC_SELECTOR(child) && arv_gc_selector_is_selector(ARV_GC_SELECTOR(child)))
            for (const GSList* s = arv_gc_selector_get_selected_features(ARV_GC_SELECTOR(child)); s != nullptr;
                 s = s->next)
                info.selected.push_back(NameOf(ARV_GC_NODE(s->data)));
        Collect(child, &node, false);
        Walk(child, tree); // nested nodes (struct entries)
    }
}

// Builds the tree in passes that rely on each other. Walk gathers the nodes, the first loop turns
// their links round and sets the flags, then the shown features are listed, and last come the
// invalidated features and the locking feature. A document without a root element gives an empty
// tree, in which each name is reported as no such feature.
std::unique_ptr<Tree> BuildTree(ArvGc* gc)
{
    auto tree = std::make_unique<Tree>();
    ArvDomElement* root = arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(gc));
    if (root != nullptr)
        Walk(ARV_DOM_NODE(root), tree.get());

    // Listing, references and selection, now that every node is known.
    std::map<std::string, std::set<std::string>> users; // node -> nodes that depend on it
    std::map<std::string, std::set<std::string>> valueUsers;
    // Turns the links round, from "depends on" to "is used by", so that the searches below can go
    // from a register up to its features. The map is walked by name, so selectedBy is filled in
    // name order, not document order.
    for (auto& [name, node] : tree->nodes) {
        for (const std::string& child : node.info.children)
            if (auto it = tree->nodes.find(child); it != tree->nodes.end())
                it->second.listed = true;
        for (const std::string& target : node.valueOf)
            valueUsers[target].insert(name);
        for (const std::string& target : node.dependsOn) {
            users[target].insert(name);
            // A target without a node of its own stays in users but has no flag to set, hence the
            // lookup.
            if (auto it = tree->nodes.find(target); it != tree->nodes.end())
                it->second.referenced = true;
        }
        for (const std::string& selected : node.info.selected)
            if (auto it = tree->nodes.find(selected); it != tree->nodes.end())
                it->second.info.selectedBy.push_back(name);
    }
    // Sorts names by document position. Each name must exist in nodes, since at throws otherwise;
    // the names in changed do, as they are all keys of that map.
    auto byOrder = [&](std::vector<std::string>* names) {
        std::sort(names->begin(), names->end(), [&](const std::string& a, const std::string& b) {
            return tree->nodes.at(a).order < tree->nodes.at(b).order;
        });
    };
    // Must come after the loop above, because Shown reads the listed and referenced flags of each
    // node. Running through order keeps the features in document order.
    for (const std::string& name : tree->order)
        if (tree->Shown(tree->nodes.at(name)))
            tree->features.push_back(name);

    // Invalidation: a write of F reaches F's value chain W; every node that depends on a node of
    // W (transitively), and every register that names a node of W as its invalidator, changes.
    std::map<std::string, std::set<std::string>> invalidatedBy; // node -> registers it invalidates
    for (auto& [name, node] : tree->nodes)
        for (const std::string& invalidator : node.invalidators)
            invalidatedBy[invalidator].insert(name);
    for (const std::string& name : tree->features) {
        Tree::Node& node = tree->nodes.at(name);
        if (node.info.type == FeatureType::Category)
            continue;
        // Collects the nodes a write of this feature passes through, by following pValue links. If
        // F has pValue C and C has pValue R, written becomes F, C and R. A node is queued only on
        // its first insertion, so a loop of links still ends.
        std::set<std::string> written{name};
        std::deque<std::string> queue{name};
        while (!queue.empty()) {
            // A copy, not a reference, because pop_front destroys the element.
            const std::string current = queue.front();
            queue.pop_front();
            for (const std::string& target : tree->nodes.at(current).valueOf)
                if (written.insert(target).second)
                    queue.push_back(target);
        }
        // The search for changed nodes starts from the written nodes and from the registers that
        // name one of them as invalidator. The queue is empty at this point, left so by the loop
        // above.
        std::set<std::string> changed;
        for (const std::string& w : written) {
            queue.push_back(w);
            for (const std::string& r : invalidatedBy[w])
                if (changed.insert(r).second)
                    queue.push_back(r);
        }
        // Spreads the change upwards through users until nothing new turns up. If F and G both
        // have pValue R, a write of F puts R into the queue, the users of R are F and G, and so G
        // is found to change. A node that uses G follows in a later round.
        while (!queue.empty()) {
            const std::string current = queue.front();
            queue.pop_front();
            for (const std::string& user : users[current])
                if (changed.insert(user).second)
                    queue.push_back(user);
            // Nodes that share a written register see it change too (two commands on one register).
            if (written.count(current) != 0 && current != name)
                for (const std::string& other : valueUsers[current])
                    if (changed.insert(other).second)
                        queue.push_back(other);
        }
        // Callers get only features they can see: the written feature itself, hidden helpers and
        // categories are left out, though the search went through them.
        for (const std::string& c : changed)
            if (c != name && tree->Shown(tree->nodes.at(c)) && tree->nodes.at(c).info.type != FeatureType::Category)
                node.info.invalidates.push_back(c);
        // The changed set is sorted by name, so the list is put back into document order.
        byOrder(&node.info.invalidates);
    }

    // The feature that locks a feature: the first shown feature behind its lock condition,
    // following dependencies and the features that present a register.
    for (auto& [name, node] : tree->nodes) {
        if (node.lockNode.empty())
            continue;
        // Searches breadth first from the lock condition, so the nearest shown feature wins. Say
        // the condition is a hidden formula K with a variable in register R, and feature M has
        // pValue R. K leads to R through dependsOn, R leads to M through valueUsers, and lockNode
        // becomes M. The seen set ends the search when links form a loop.
        std::set<std::string> seen{node.lockNode};
        std::deque<std::string> queue{node.lockNode};
        while (!queue.empty()) {
            const std::string current = queue.front();
            queue.pop_front();
            auto it = tree->nodes.find(current);
            if (it == tree->nodes.end())
                continue;
            // A feature is not named as the one that locks it when the search comes back to it;
            // the search goes on past it.
            if (tree->Shown(it->second) && current != name) {
                node.lockNode = current;
                break;
            }
            for (const std::string& next : valueUsers[current])
                if (seen.insert(next).second)
                    queue.push_back(next);
            for (const std::string& next : it->second.dependsOn)
                if (seen.insert(next).second)
                    queue.push_back(next);
        }
    }
    return tree;
}

// Writes two lower-case digits per byte, high half first and without a prefix: the bytes 31 and
// 160 give "1fa0". ParseHex reads this form back.
std::string Hex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Reads pairs of hex digits in either case, with or without a 0x prefix: "0x1fA0" loses its prefix
// and gives 1*16+15 = 31 and 10*16+0 = 160. Empty text succeeds with no bytes, and an odd number
// of digits fails. After a failure bytes may hold a part of the result, so it counts only when
// true is returned.
bool ParseHex(const std::string& text, std::vector<unsigned char>* bytes)
{
    std::string digits = text;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    if (digits.size() % 2 != 0)
        return false;
    bytes->clear();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        auto value = [](char c) {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        const int high = value(digits[i]);
        const int low = value(digits[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes->push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

// Each public method passes a body to Run, which calls it with the live node map and the matching
// tree while both locks are held. Declared facts come from the tree, current ones from the Aravis
// node. The model keeps only a reference to the device, so the device must outlive it.
class GenICamFeatureModel final : public FeatureModel {
public:
    explicit GenICamFeatureModel(GenICamDevice& device) : m_device(device) {}

    CameraStatus Names(std::vector<std::string>* names, FeatureError* error) override
    {
        return Run("", error, [&](ArvGc*, const Tree& tree) {
            *names = tree.features;
            return CameraStatus::Ok;
        });
    }

    CameraStatus SettingsFeatures(std::vector<std::string>* names, FeatureError* error) override
    {
        // Keeps the features that hold a value, are not invisible and are declared readable and
        // writable. The current lock plays no part, so a feature that is locked right now is still
        // in the list.
        return Run("", error, [&](ArvGc*, const Tree& tree) {
            names->clear();
            for (const std::string& name : tree.features) {
                const Tree::Node& node = tree.nodes.at(name);
                const FeatureType type = node.info.type;
                if (type == FeatureType::Category || type == FeatureType::Command)
                    continue;
                if (node.info.visibility == FeatureVisibility::Invisible ||
                    node.info.declaredAccess != FeatureAccess::ReadWrite)
                    continue;
                names->push_back(name);
            }
            return CameraStatus::Ok;
        });
    }

    CameraStatus Info(const std::string& name, FeatureInfo* info, FeatureError* error) override
    {
        return Run(name, error, [&](ArvGc*, const Tree& tree) {
            // Tests isFeature and not Shown, so a helper that Names leaves out can still be asked
            // about by its name. This matters for a lockedBy that names a hidden node.
            auto it = tree.nodes.find(name);
            if (it == tree.nodes.end() || !it->second.isFeature)
                return Fail(error, CameraStatus::NotSupported, name, "no such feature");
            *info = it->second.info;
            return CameraStatus::Ok;
        });
    }

    // Reports what holds right now: whether the feature is there, available and locked, the access
    // that follows, and then the bounds that fit its type. A feature without access is a normal
    // result with status Ok, not an error.
    CameraStatus State(const std::string& name, FeatureState* state, FeatureError* error) override
    {
        return Run(name, error, [&](ArvGc* gc, const Tree& tree) {
            const Tree::Node* node = nullptr;
            ArvGcNode* gcNode = nullptr;
            if (const CameraStatus found = Find(gc, tree, name, &node, &gcNode, error); found != CameraStatus::Ok)
                return found;
            *state = FeatureState{};
            auto* feature = ARV_GC_FEATURE_NODE(gcNode);
            ErrorHolder e;
            // Each question is asked only if the one before was answered with yes and without an
            // error. What is not asked keeps the value from the reset above, so a feature that is
            // not implemented is not reported as available or locked.
            state->implemented = arv_gc_feature_node_is_implemented(feature, &e);
            if (state->implemented && !e)
                state->available = arv_gc_feature_node_is_available(feature, &e);
            if (state->implemented && state->available && !e)
                state->locked = arv_gc_feature_node_is_locked(feature, &e);
            if (e)
                return AravisFailure(e.error, name, error);
            if (state->locked)
                state->lockedBy = node->lockNode;
            // A lock takes away writing only: ReadWrite becomes ReadOnly, WriteOnly becomes None,
            // and ReadOnly stays as it is. Not implemented or not available gives None whatever
            // was declared.
            state->access = node->info.declaredAccess;
            if (!state->implemented || !state->available)
                state->access = FeatureAccess::None;
            else if (state->locked && state->access == FeatureAccess::ReadWrite)
                state->access = FeatureAccess::ReadOnly;
            else if (state->locked && state->access == FeatureAccess::WriteOnly)
                state->access = FeatureAccess::None;
            // Without access no bounds are read, so no register is asked for a feature that cannot
            // be used now.
            if (state->access == FeatureAccess::None)
                return CameraStatus::Ok;
            switch (node->info.type) {
            case FeatureType::Integer: {
                auto* integer = ARV_GC_INTEGER(gcNode);
                state->min = static_cast<double>(arv_gc_integer_get_min(integer, &e));
                // GLib does not allow a set GError to be passed on to another call that may fail,
                // so each further bound is read only while no error has come up.
                if (!e)
                    state->max = static_cast<double>(arv_gc_integer_get_max(integer, &e));
                if (!e)
                    state->increment = static_cast<double>(arv_gc_integer_get_inc(integer, &e));
                break;
            }
            case FeatureType::Float: {
                auto* number = ARV_GC_FLOAT(gcNode);
                state->min = arv_gc_float_get_min(number, &e);
                if (!e)
                    state->max = arv_gc_float_get_max(number, &e);
                // With no declared increment the field keeps its reset value, and no default of
                // Aravis is passed off as a step of the camera.
                if (!e && node->hasIncrement)
                    state->increment = arv_gc_float_get_inc(number, &e);
                break;
            }
            case FeatureType::Enumeration:
                state->availableEntries = AvailableEntries(gcNode, &e);
                break;
            case FeatureType::String:
                state->maxLength = arv_gc_string_get_max_length(ARV_GC_STRING(gcNode), &e);
                break;
            case FeatureType::Register:
                state->maxLength = static_cast<std::int64_t>(arv_gc_register_get_length(ARV_GC_REGISTER(gcNode), &e));
                break;
            default:
                break;
            }
            // Bounds the node map cannot give (a formula's) are left unknown; the camera's
            // own failures are reported.
            if (e && e.error->domain == ARV_GC_ERROR) {
                // All three are reset together, including those already read. If the minimum was
                // read and the maximum failed, the caller gets no half-filled range.
                state->min = state->max = state->increment = 0.0;
                return CameraStatus::Ok;
            }
            if (e)
                return AravisFailure(e.error, name, error);
            return CameraStatus::Ok;
        });
    }

    // Gives the current value as text in a form that depends on the type. The value is cleared
    // before Run, so it is empty as well when the device refuses the request and the body never
    // runs.
    CameraStatus Read(const std::string& name, std::string* value, FeatureError* error) override
    {
        value->clear();
        return Run(name, error, [&](ArvGc* gc, const Tree& tree) {
            const Tree::Node* node = nullptr;
            ArvGcNode* gcNode = nullptr;
            if (const CameraStatus found = Find(gc, tree, name, &node, &gcNode, error); found != CameraStatus::Ok)
                return found;
            const FeatureType type = node->info.type;
            if (type == FeatureType::Category || type == FeatureType::Command)
                return Fail(error, CameraStatus::NotSupported, name,
                            type == FeatureType::Command ? "a command has no value: execute it" : "a category has no value");
            if (node->info.declaredAccess == FeatureAccess::WriteOnly)
                return Fail(error, CameraStatus::NotSupported, name, "not readable: write-only");
            // Asked before the value, so that an absent or unavailable feature gets its own status
            // and text instead of whatever a failed register read would give.
            if (const CameraStatus usable = Usable(gcNode, name, error); usable != CameraStatus::Ok)
                return usable;
            ErrorHolder e;
            switch (type) {
            case FeatureType::Integer: {
                const gint64 v = arv_gc_integer_get_value(ARV_GC_INTEGER(gcNode), &e);
                char text[32];
                // The representation decides the form: 255 is given as "0xFF" for a hex number and
                // as "255" otherwise. The longest results, 18 characters in hex and 20 in decimal,
                // fit the buffer with their end mark.
                if (node->info.representation == FeatureRepresentation::HexNumber)
                    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
                else
                    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
                *value = text;
                break;
            }
            case FeatureType::Float:
                *value = FormatFloat(arv_gc_float_get_value(ARV_GC_FLOAT(gcNode), &e));
                break;
            case FeatureType::Enumeration:
                *value = Text(arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(gcNode), &e));
                break;
            case FeatureType::Boolean: {
                gboolean v = FALSE;
                arv_gc_boolean_get_value_gi(ARV_GC_BOOLEAN(gcNode), &v, &e);
                *value = v ? "true" : "false";
                break;
            }
            case FeatureType::String:
                *value = Text(arv_gc_string_get_value(ARV_GC_STRING(gcNode), &e));
                break;
            case FeatureType::Register: {
                // The length is read first, as it may itself come from another node, and it sizes
                // the buffer. An error here leaves the switch and is reported below it.
                const guint64 length = arv_gc_register_get_length(ARV_GC_REGISTER(gcNode), &e);
                if (e)
                    break;
                // Refused before the buffer is allocated, so a huge length cannot claim that much
                // memory. A register of exactly 4096 bytes is still read and gives 8192 digits.
                if (length > kMaxRegisterLength)
                    return Fail(error, CameraStatus::NotSupported, name,
                                "register of " + std::to_string(length) + " bytes is too long to read as text");
                std::vector<unsigned char> bytes(length);
                arv_gc_register_get(ARV_GC_REGISTER(gcNode), bytes.data(), length, &e);
                *value = Hex(bytes);
                break;
            }
            default:
                break;
            }
            // The cases above store their text without looking at the error, so a failed read must
            // empty the value again.
            if (e) {
                value->clear();
                return AravisFailure(e.error, name, error);
            }
            return CameraStatus::Ok;
        });
    }

    // Checks from the cheapest and most lasting reason to the most passing one: type, declared
    // access, availability and lock, then the value itself. The setter is called last, so a value
    // refused by one of these checks is not sent to the camera.
    CameraStatus Write(const std::string& name, const std::string& value, FeatureError* error) override
    {
        return Run(name, error, [&](ArvGc* gc, const Tree& tree) {
            const Tree::Node* node = nullptr;
            ArvGcNode* gcNode = nullptr;
            if (const CameraStatus found = Find(gc, tree, name, &node, &gcNode, error); found != CameraStatus::Ok)
                return found;
            const FeatureType type = node->info.type;
            if (type == FeatureType::Category || type == FeatureType::Command)
                return Fail(error, CameraStatus::NotSupported, name,
                            type == FeatureType::Command ? "a command takes no value: execute it" : "a category has no value");
            if (node->info.declaredAccess == FeatureAccess::ReadOnly || node->info.declaredAccess == FeatureAccess::None)
                return Fail(error, CameraStatus::NotSupported, name, "not writable: read-only");
            if (const CameraStatus writable = Writable(gcNode, *node, name, error); writable != CameraStatus::Ok)
                return writable;
            ErrorHolder e;
            switch (type) {
            case FeatureType::Integer: {
                long long v = 0;
                if (!ParseInteger(value, &v))
                    return Fail(error, CameraStatus::OutOfRange, name, "'" + value + "' is not an integer");
                auto* integer = ARV_GC_INTEGER(gcNode);
                const gint64 min = arv_gc_integer_get_min(integer, &e);
                const gint64 max = e ? 0 : arv_gc_integer_get_max(integer, &e);
                const gint64 inc = e ? 1 : arv_gc_integer_get_inc(integer, &e);
                if (e)
                    return AravisFailure(e.error, name, error);
                if (v < min || v > max)
                    return Fail(error, CameraStatus::OutOfRange, name,
                                value + " is out of range [" + std::to_string(min) + ", " + std::to_string(max) + "]");
                // The steps count from the minimum, not from zero. With minimum 16 and increment
                // 8, the value 40 passes (24 % 8 = 0) and 42 is refused (26 % 8 = 2). An increment
                // of 1 or less sets no limit.
                if (inc > 1 && (v - min) % inc != 0)
                    return Fail(error, CameraStatus::OutOfRange, name,
                                value + " is not " + std::to_string(min) + " plus a multiple of the increment " +
                                    std::to_string(inc));
                arv_gc_integer_set_value(integer, v, &e);
                break;
            }
            case FeatureType::Float: {
                double v = 0.0;
                if (!ParseFloat(value, &v))
                    return Fail(error, CameraStatus::OutOfRange, name, "'" + value + "' is not a number");
                auto* number = ARV_GC_FLOAT(gcNode);
                const double min = arv_gc_float_get_min(number, &e);
                const double max = e ? 0.0 : arv_gc_float_get_max(number, &e);
                const double inc = e || !node->hasIncrement ? 0.0 : arv_gc_float_get_inc(number, &e);
                if (e)
                    return AravisFailure(e.error, name, error);
                // Written as a negated range test so that NaN is refused too: comparisons with NaN
                // are false, so v < min || v > max would let it through.
                if (!(v >= min && v <= max))
                    return Fail(error, CameraStatus::OutOfRange, name,
                                value + " is out of range [" + FormatNumber(min) + ", " + FormatNumber(max) + "]");
                if (inc > 0.0) {
                    // With minimum 10 and increment 0.5, the value 11.5 is 3 steps and passes,
                    // while 11.6 is 3.2 steps and is refused. The tolerance is needed because
                    // decimal fractions are not exact in binary: 0.3 / 0.1 comes out just below 3
                    // and must still pass.
                    const double steps = (v - min) / inc;
                    if (std::fabs(steps - std::round(steps)) > 1e-6)
                        return Fail(error, CameraStatus::OutOfRange, name,
                                    value + " is not " + FormatNumber(min) + " plus a multiple of the increment " +
                                        FormatNumber(inc));
                }
                arv_gc_float_set_value(number, v, &e);
                break;
            }
            case FeatureType::Enumeration: {
                // Compared with the declared entries first, which needs no register, so an unknown
                // name and an entry that is only unavailable now get different texts. The match is
                // exact, including case.
                if (std::find(node->info.entries.begin(), node->info.entries.end(), value) == node->info.entries.end())
                    return Fail(error, CameraStatus::OutOfRange, name, "no entry '" + value + "'");
                const std::vector<std::string> available = AvailableEntries(gcNode, &e);
                if (e)
                    return AravisFailure(e.error, name, error);
                if (std::find(available.begin(), available.end(), value) == available.end())
                    return Fail(error, CameraStatus::OutOfRange, name, "entry '" + value + "' is not available now");
                arv_gc_enumeration_set_string_value(ARV_GC_ENUMERATION(gcNode), value.c_str(), &e);
                break;
            }
            case FeatureType::Boolean: {
                bool v = false;
                if (!ParseBoolean(value, &v))
                    return Fail(error, CameraStatus::OutOfRange, name, "'" + value + "' is not true or false");
                arv_gc_boolean_set_value(ARV_GC_BOOLEAN(gcNode), v, &e);
                break;
            }
            case FeatureType::String: {
                const gint64 max = arv_gc_string_get_max_length(ARV_GC_STRING(gcNode), &e);
                if (e)
                    return AravisFailure(e.error, name, error);
                // The setter takes a C string, which ends at its first zero byte, so a value with
                // one inside would be cut; it is refused along with texts that are too long. The
                // length counts bytes, not characters, and a text of exactly max bytes passes.
                if (value.find('\0') != std::string::npos || static_cast<gint64>(value.size()) > max)
                    return Fail(error, CameraStatus::OutOfRange, name,
                                "text of " + std::to_string(value.size()) + " bytes is longer than " +
                                    std::to_string(max));
                arv_gc_string_set_value(ARV_GC_STRING(gcNode), value.c_str(), &e);
                break;
            }
            case FeatureType::Register: {
                std::vector<unsigned char> bytes;
                if (!ParseHex(value, &bytes))
                    return Fail(error, CameraStatus::OutOfRange, name, "'" + value + "' is not hex bytes");
                const guint64 length = arv_gc_register_get_length(ARV_GC_REGISTER(gcNode), &e);
                if (e)
                    return AravisFailure(e.error, name, error);
                // The bytes must fill the register exactly, with no padding and no partial write:
                // a register of 4 bytes takes 8 digits, not counting a 0x prefix.
                if (bytes.size() != length)
                    return Fail(error, CameraStatus::OutOfRange, name,
                                std::to_string(bytes.size()) + " bytes given, the register holds " +
                                    std::to_string(length));
                arv_gc_register_set(ARV_GC_REGISTER(gcNode), bytes.data(), length, &e);
                break;
            }
            default:
                break;
            }
            // Reports an error of the setters above. Errors from reading bounds or lengths have
            // already returned inside their case.
            if (e)
                return AravisFailure(e.error, name, error);
            return CameraStatus::Ok;
        });
    }

    CameraStatus Execute(const std::string& name, FeatureError* error) override
    {
        return Run(name, error, [&](ArvGc* gc, const Tree& tree) {
            const Tree::Node* node = nullptr;
            ArvGcNode* gcNode = nullptr;
            if (const CameraStatus found = Find(gc, tree, name, &node, &gcNode, error); found != CameraStatus::Ok)
                return found;
            if (node->info.type != FeatureType::Command)
                return Fail(error, CameraStatus::NotSupported, name, "not a command");
            // The same gate as for a write, so a locked or unavailable command is refused as Busy
            // before anything is executed.
            if (const CameraStatus writable = Writable(gcNode, *node, name, error); writable != CameraStatus::Ok)
                return writable;
            ErrorHolder e;
            // Returns once Aravis has carried out the call. Execute does not ask whether the
            // camera has finished what the command started.
            arv_gc_command_execute(ARV_GC_COMMAND(gcNode), &e);
            return e ? AravisFailure(e.error, name, error) : CameraStatus::Ok;
        });
    }

private:
    // The common way in for all public methods: it takes the device's lock, then m_mutex, brings
    // the tree up to date and runs body. The body must not call a public method of this model,
    // because m_mutex is not recursive and the thread would wait for itself.
    template <class Body>
    CameraStatus Run(const std::string& name, FeatureError* error, Body body)
    {
        const CameraStatus status = m_device.WithDevice([&](ArvDevice* device) {
            ArvGc* gc = arv_device_get_genicam(device);
            if (gc == nullptr)
                return Fail(error, CameraStatus::NotSupported, name, "the camera has no node map");
            // Taken after the device's lock and held until body returns, so the tree cannot be
            // replaced while body uses it. Taking the two locks in the opposite order elsewhere
            // could deadlock.
            std::lock_guard lock(m_mutex);
            // The tree belongs to one node map and is told by its address. As soon as the device
            // returns another ArvGc, for example after a new connection, the tree is rebuilt;
            // otherwise it is reused.
            if (m_gc != gc || m_tree == nullptr) {
                m_tree = BuildTree(gc);
                // Set only after the tree is stored. If building throws, the old address stays and
                // the next call tries again.
                m_gc = gc;
            }
            return body(gc, *m_tree);
        });
        // The device refuses a request on a closed camera before the body runs, so no one has
        // filled in error yet. A lost camera can be refused in the same way, and the test on
        // error->status keeps a more exact reason that body may already have given.
        if (status == CameraStatus::NotOpen)
            Fail(error, status, name, "the camera is not open");
        else if (status == CameraStatus::ControlLost && (error == nullptr || error->status != status))
            Fail(error, status, name, "control of the camera was lost");
        return status;
    }

    // Looks the name up in the tree and in the live node map, and succeeds only if both know it.
    // The two pointers are borrowed: they belong to the tree and to the node map and are good only
    // inside the body that Run calls. On failure node is not set.
    static CameraStatus Find(ArvGc* gc, const Tree& tree, const std::string& name, const Tree::Node** node,
                             ArvGcNode** gcNode, FeatureError* error)
    {
        auto it = tree.nodes.find(name);
        *gcNode = it != tree.nodes.end() && it->second.isFeature ? arv_gc_get_node(gc, name.c_str()) : nullptr;
        if (*gcNode == nullptr || !ARV_IS_GC_FEATURE_NODE(*gcNode))
            return Fail(error, CameraStatus::NotSupported, name, "no such feature");
        *node = &it->second;
        return CameraStatus::Ok;
    }

    // Turns an Aravis error into a status and a reason for the caller. The status also travels
    // back through WithDevice, which is how a ControlLost met in the middle of a read marks the
    // device as lost.
    static CameraStatus AravisFailure(const GError* e, const std::string& name, FeatureError* error)
    {
        std::string reason;
        const CameraStatus status = StatusOf(e, &reason);
        return Fail(error, status, name, reason);
    }

    /// Implemented and available now (reads the registers the node map ties these to).
    static CameraStatus Usable(ArvGcNode* gcNode, const std::string& name, FeatureError* error)
    {
        auto* feature = ARV_GC_FEATURE_NODE(gcNode);
        ErrorHolder e;
        const bool implemented = arv_gc_feature_node_is_implemented(feature, &e);
        // The error is tested before the answer, so that a failed register read is not taken for
        // "not implemented".
        if (e)
            return AravisFailure(e.error, name, error);
        if (!implemented)
            return Fail(error, CameraStatus::NotSupported, name, "not implemented by this camera");
        const bool available = arv_gc_feature_node_is_available(feature, &e);
        if (e)
            return AravisFailure(e.error, name, error);
        // Busy, where the case above gives NotSupported: availability can change with other
        // settings, so a later call may succeed, while a feature the camera lacks stays missing.
        if (!available)
            return Fail(error, CameraStatus::Busy, name, "not available now");
        return CameraStatus::Ok;
    }

    // Usable and also not locked. The lock is read only after Usable has succeeded, so a feature
    // that is not there is reported as such and not as locked.
    static CameraStatus Writable(ArvGcNode* gcNode, const Tree::Node& node, const std::string& name,
                                 FeatureError* error)
    {
        if (const CameraStatus usable = Usable(gcNode, name, error); usable != CameraStatus::Ok)
            return usable;
        ErrorHolder e;
        const bool locked = arv_gc_feature_node_is_locked(ARV_GC_FEATURE_NODE(gcNode), &e);
        if (e)
            return AravisFailure(e.error, name, error);
        // A lock can be released, hence Busy. The text names the feature found by BuildTree, so
        // the caller can see which one to change first.
        if (locked)
            return Fail(error, CameraStatus::Busy, name,
                        node.lockNode.empty() ? "not writable now: locked"
                                              : "not writable now: locked by " + node.lockNode);
        return CameraStatus::Ok;
    }

    // Lists the entries that can be chosen at this moment, as owned copies. On an error the list
    // is empty and e is set, so callers must look at e before they take an empty list for "no
    // entry available".
    static std::vector<std::string> AvailableEntries(ArvGcNode* gcNode, GError** e)
    {
        std::vector<std::string> entries;
        guint count = 0;
        const char** values = arv_gc_enumeration_dup_available_string_values(ARV_GC_ENUMERATION(gcNode), &count, e);
        for (guint i = 0; values != nullptr && i < count; ++i)
            entries.push_back(Text(values[i]));
        // Only the array is freed. The strings in it belong to the node map, which is why Text
        // copied them first. For null, g_free does nothing.
        g_free(values);
        return entries;
    }

    GenICamDevice& m_device;
    std::mutex m_mutex; // the tree below; taken inside the device's serialisation
    // Not owned and never followed: it serves only to notice that the device has another node map.
    ArvGc* m_gc = nullptr;
    std::unique_ptr<Tree> m_tree;
};

} // namespace

// The caller owns the returned model and must release it before the device goes away. Nothing is
// read here; the tree is built on the first call that reaches an open camera.
FeatureModel* NewGenICamFeatureModel(GenICamDevice& device)
{
    return new GenICamFeatureModel(device);
}

} // namespace Corvane2Camera::detail
