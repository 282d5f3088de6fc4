#pragma once
// Base of the painting objects (pen, brush, font, bitmap) so a device context can select
// any of them and hand back the one it replaced. The owner of the object deletes it; a
// context only borrows what is selected into it.

class CGdiObject
{
public:
    CGdiObject() = default;
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    virtual bool IsEmpty() const = 0;
    virtual int DeleteObject() = 0;
};
