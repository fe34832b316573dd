#pragma once
// The runtime's native view registry: the views that the script's components are made of, by tag.
// Root views are added by the root view itself; the script creates views of a component by name
// (UIManager.createView), adds child views (UIManager.addChild) and removes a view with all its
// children (UIManager.removeView). A view added without an accessibility identifier gets
// "<component>#<tag>" ("View#3", "RootView#1"). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/uikit/view.hpp"

namespace runtime {

class ViewRegistry {
public:
    void addRootView(int tag, std::shared_ptr<uikit::UIView> view);
    void addView(int tag, std::string component, std::shared_ptr<uikit::UIView> view);
    // Answers false (and changes nothing) when a tag is unknown or the child is the parent or one of
    // its ancestors.
    bool addChild(int parentTag, int childTag);
    // Costs a step per view inside the removed one, however deep it is.
    bool removeView(int tag);

    std::shared_ptr<uikit::UIView> viewForTag(int tag) const;
    std::string componentForTag(int tag) const;
    std::size_t size() const { return views_.size(); }
    void clear();

private:
    struct Entry {
        std::string component;
        std::shared_ptr<uikit::UIView> view;
    };
    std::map<int, Entry> views_;
    std::unordered_map<const uikit::UIView*, int> tags_;
};

}  // namespace runtime
