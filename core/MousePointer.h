#pragma once

// The main window's mouse pointer. Long operations show the busy pointer; hovering never
// replaces it.
enum class PointerKind
{
    Default = 0,
    Busy = 11,
    Hand = 99,
};

class MousePointer
{
public:
    virtual ~MousePointer() = default;

    virtual void setKind(PointerKind kind) = 0;
    virtual PointerKind kind() const = 0;
};

// Shows the busy pointer for the lifetime of the object and restores the default arrow after.
class BusyPointer
{
public:
    explicit BusyPointer(MousePointer& pointer)
        : m_pointer(pointer)
    {
        m_pointer.setKind(PointerKind::Busy);
    }
    ~BusyPointer() { m_pointer.setKind(PointerKind::Default); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    MousePointer& m_pointer;
};
