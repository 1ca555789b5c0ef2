// Owning handles for the GStreamer objects this room keeps: each releases its reference once.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>

namespace vek::hardware::gst {

struct ObjectUnref {
    void operator()(gpointer object) const noexcept {
        if (object) {
            gst_object_unref(object);
        }
    }
};
struct CapsUnref {
    void operator()(GstCaps* caps) const noexcept {
        if (caps) {
            gst_caps_unref(caps);
        }
    }
};
struct MessageUnref {
    void operator()(GstMessage* message) const noexcept {
        if (message) {
            gst_message_unref(message);
        }
    }
};
struct SampleUnref {
    void operator()(GstSample* sample) const noexcept {
        if (sample) {
            gst_sample_unref(sample);
        }
    }
};
struct StructureFree {
    void operator()(GstStructure* structure) const noexcept {
        if (structure) {
            gst_structure_free(structure);
        }
    }
};
struct GFree {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};
struct ErrorFree {
    void operator()(GError* error) const noexcept {
        if (error) {
            g_error_free(error);
        }
    }
};

template <class T> using ObjectPtr = std::unique_ptr<T, ObjectUnref>;
using ElementPtr = ObjectPtr<GstElement>;
using BusPtr = ObjectPtr<GstBus>;
using DevicePtr = ObjectPtr<GstDevice>;
using DeviceMonitorPtr = ObjectPtr<GstDeviceMonitor>;
using PadPtr = ObjectPtr<GstPad>;
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;
using MessagePtr = std::unique_ptr<GstMessage, MessageUnref>;
using SamplePtr = std::unique_ptr<GstSample, SampleUnref>;
using StructurePtr = std::unique_ptr<GstStructure, StructureFree>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using CharPtr = std::unique_ptr<gchar, GFree>;

// A new reference to `object` held by a handle (for objects borrowed from GStreamer).
template <class T> ObjectPtr<T> Ref(T* object) {
    return ObjectPtr<T>(object ? static_cast<T*>(gst_object_ref(object)) : nullptr);
}

// Takes a g_malloc'd string and frees it; null gives "".
inline std::string TakeString(gchar* text) {
    CharPtr owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

} // namespace vek::hardware::gst
