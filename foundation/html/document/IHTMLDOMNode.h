#pragma once
// The tree side of a document's nodes: elements, texts and comments.
#include "platform/Unknown.h"
#include "platform/Variant.h"

class IHTMLDOMNode : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7A02");

    // 1 element, 3 text, 8 comment.
    virtual HRESULT get_nodeType(LONG* type) = 0;
    // NULL (S_OK) when there is none.
    virtual HRESULT get_firstChild(IHTMLDOMNode** child) = 0;
    virtual HRESULT get_nextSibling(IHTMLDOMNode** sibling) = 0;
    virtual HRESULT get_parentNode(IHTMLDOMNode** parent) = 0;
    // Moves newChild (out of wherever it is) to the end of this node's children.
    virtual HRESULT appendChild(IHTMLDOMNode* newChild, IHTMLDOMNode** node) = 0;
    // Moves newChild before refChild (VT_UNKNOWN holding a child of this node); an empty
    // refChild appends.
    virtual HRESULT insertBefore(IHTMLDOMNode* newChild, VARIANT refChild, IHTMLDOMNode** node) = 0;
    // Takes the node out of the tree; without deep its children stay, in its place.
    virtual HRESULT removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed) = 0;

protected:
    ~IHTMLDOMNode() = default;
};
