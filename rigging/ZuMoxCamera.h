#pragma once

#include "base/ZuString.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "objects/HdlZuObject.h"
#include "objects/ZuObject.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxNodeAttribute.h"

class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCameraProperties;
class ZuMoxObject;

// A camera: lens and film, picture format and resolution, clipping planes,
// projection, background and foreground media, viewer switches, depth of
// field, antialiasing and oversampling. Seven of its animatable values and
// the background colour are channels of every take of its node while it
// is attached, bound to the properties in the takes named "Default".
//
// Film sizes are in inches, focal lengths in millimetres, angles in
// degrees. The setters of the film, picture and clipping values keep them
// consistent; every other setter stores its value as it is, silently.
// Clamps give their lower bound to NaN.
class ZuMoxCamera : public ZuMoxNodeAttribute
{
public:
    enum ECameraAspectRatioMode : int
    {
        eWindowSize = 0,
        eFixedRatio = 1,
        eFixedResolution = 2,
        eFixedWidthResolution = 3,
        eFixedHeightResolution = 4,
    };
    enum ECameraApertureMode : int
    {
        eHorizontalAndVertical = 0,
        eHorizontal = 1,
        eVertical = 2,
    };
    enum ECameraFormat : int
    {
        eCustomFormat = 0,
        eD1NTSC = 1,
        eNTSC = 2,
        ePAL = 3,
        eD1PAL = 4,
        eHD = 5,
        e640x480 = 6,
        e320x200 = 7,
        e320x240 = 8,
        e128x128 = 9,
        eFullScreen = 10,
    };
    enum ECameraApertureFormat : int
    {
        eCustomAperture = 0,
        e16mmTheatrical = 1,
        eSuper16mm = 2,
        e35mmAcademy = 3,
        e35mmTVProjection = 4,
        e35mmFullAperture = 5,
        e35mm185Projection = 6,
        e35mmAnamorphic = 7,
        e70mmProjection = 8,
        eVistaVision = 9,
        eDynaVision = 10,
        eIMAX = 11,
    };
    enum ECameraBackgroundDisplayMode : int
    {
        eDisabled = 0,
        eAlways = 1,
        eWhenMedia = 2,
    };
    enum ECameraBackgroundDistanceMode : int
    {
        eRelativeToInterest = 0,
        eRelativeToCamera = 1,
    };
    enum ECameraBackgroundDrawingMode : int
    {
        eBackground = 0,
        eForeground = 1,
        eBackgroundAndForeground = 2,
    };
    enum ECameraSafeAreaStyle : int
    {
        eRound = 0,
        eSquare = 1,
    };
    enum ECameraProjectionType : int
    {
        ePerspective = 0,
        eOrthogonal = 1,
    };
    enum ECameraFocusDistanceSource : int
    {
        eCameraInterest = 0,
        eSpecificDistance = 1,
    };

    explicit ZuMoxCamera(ZuMoxSdkManager* manager);
    ~ZuMoxCamera() override;

    int GetAttributeType() const override { return eCamera; }
    // "FieldOfView", "FieldOfViewX", "FieldOfViewY", "OpticalCenterX",
    // "OpticalCenterY", "Roll", "TurnTable" and "BackgroundColor" with "X",
    // "Y", "Z" below the take's root, found or added, with their defaults:
    // attaching resets those values, the background to what take 0 holds.
    void AddTakeChannels(ZuMoxTakeNode* take) override;
    void RemoveTakeChannels(ZuMoxTakeNode* take) override;
    void FillPropertyList(ZuArrayTemplate<ZuProperty*>& list) override;
    ZuString GetTypeName() const override;
    ZuStringList GetTypeNames() const override;

    // Every value to its default; with a node, its position too.
    void Reset();
    // For a caller that places the camera itself.
    void ResetAllButPosition();
    // The values a viewer takes from another camera: not the turntable
    // icon, motion blur switches, film aspect ratio, optical centre display,
    // look-at view, interest lock, safe-area ratio, magnifier switch, nor
    // the animatable values but roll, turntable and background colour.
    ZuMoxCamera& Copy(const ZuMoxCamera& other);

    // Picture format, resolution and pixel ratio.
    // A preset's size and pixel ratio, converted back to the resolution
    // mode that was set; any value without a preset only makes the format
    // custom.
    void SetFormat(ECameraFormat format);
    ECameraFormat GetFormat() const;
    // The mode with its width and height, each kept at least at the mode's
    // bound; the format becomes custom. A mode past the list changes
    // neither value but is stored.
    void SetAspect(ECameraAspectRatioMode mode, double width, double height);
    ECameraAspectRatioMode GetAspectRatioMode() const;
    double GetAspectWidth() const;
    double GetAspectHeight() const;
    // A changed value, clamped to [0.05, 20], makes the format custom.
    void SetPixelRatio(double ratio);
    double GetPixelRatio() const;
    // The display ratio divided by width / height; 0 counts as 1.
    static double ComputePixelRatio(unsigned width, unsigned height, double displayRatio);

    // Film and lens. A film format of the table sets its sizes; any other
    // value is custom with the sizes kept. A changed size or squeeze ratio,
    // at least 0.0001, makes the film custom. Each recomputes the film
    // aspect ratio, width over height, through the property's value setter.
    void SetApertureFormat(ECameraApertureFormat format);
    ECameraApertureFormat GetApertureFormat() const;
    void SetApertureWidth(double width);
    void SetApertureHeight(double height);
    void SetSqueezeRatio(double ratio);
    double GetFilmWidth() const;
    double GetFilmHeight() const;
    double GetFilmSqueezeRatio() const;
    double GetFilmAspectRatio() const;
    // Stored as given, 0 to 2 having texts.
    void SetApertureMode(ECameraApertureMode mode);
    ECameraApertureMode GetApertureMode() const;
    // Stored as given; nothing is recomputed.
    void SetFocalLength(double focalLength);
    double GetFocalLength() const;

    // The vertical film edge in vertical aperture mode, else the squeezed
    // horizontal one, seen through the lens. Unclamped.
    double FocalLengthToFieldOfView(double width, double height, double focalLength) const;
    double FieldOfViewToFocalLength(double width, double height, double fieldOfView) const;
    // The angle clamped to [1, 179] gives the focal length for the film.
    void SetFieldOfViewAngle(double fieldOfView);
    // The lens's field of view for the film, in [1, 179].
    double ComputeFieldOfView() const;

    // Clipping planes in [0.001, 600000]; the other plane follows so that
    // the near one never lies beyond the far one.
    void SetNearPlane(double distance);
    double GetNearPlane() const;
    void SetFarPlane(double distance);
    double GetFarPlane() const;

    // Stored values.
    void SetProjectionType(ECameraProjectionType type);
    ECameraProjectionType GetProjectionType() const;
    void SetLockMode(bool lock);
    bool GetLockMode() const;
    void SetBackgroundDisplayMode(ECameraBackgroundDisplayMode mode);
    ECameraBackgroundDisplayMode GetBackgroundDisplayMode() const;
    void SetBackgroundDrawingMode(ECameraBackgroundDrawingMode mode);
    ECameraBackgroundDrawingMode GetBackgroundDrawingMode() const;
    void SetForegroundTransparent(bool transparent);
    bool GetForegroundTransparent() const;
    void SetBackgroundAlphaThreshold(double threshold);
    double GetBackgroundAlphaThreshold() const;
    void SetBackgroundDistance(double distance);
    double GetBackgroundDistance() const;
    void SetBackgroundDistanceMode(ECameraBackgroundDistanceMode mode);
    ECameraBackgroundDistanceMode GetBackgroundDistanceMode() const;
    void SetViewCameraToLookAt(bool view);
    bool GetViewCameraToLookAt() const;
    void SetViewFrustumNearFarPlane(bool show);
    bool GetViewFrustumNearFarPlane() const;
    void SetShowGrid(bool show);
    bool GetShowGrid() const;
    void SetShowAzimut(bool show);
    bool GetShowAzimut() const;
    void SetShowName(bool show);
    bool GetShowName() const;
    void SetShowTimeCode(bool show);
    bool GetShowTimeCode() const;
    void SetDisplaySafeArea(bool show);
    bool GetDisplaySafeArea() const;
    void SetSafeAreaStyle(ECameraSafeAreaStyle style);
    ECameraSafeAreaStyle GetSafeAreaStyle() const;
    void SetUseFrameColor(bool use);
    bool GetUseFrameColor() const;
    // All four components.
    void SetFrameColor(const ZugeRGBVector& color);
    ZugeRGBVector GetFrameColor() const;
    void SetUseAntialiasing(bool use);
    bool GetUseAntialiasing() const;
    void SetAntialiasingIntensity(double intensity);
    double GetAntialiasingIntensity() const;
    void SetFrameSamplingCount(int count);
    int GetFrameSamplingCount() const;
    void SetUseAccumulationBuffer(bool use);
    bool GetUseAccumulationBuffer() const;
    void SetUseDepthOfField(bool use);
    bool GetUseDepthOfField() const;
    void SetFocusDistanceSource(ECameraFocusDistanceSource source);
    ECameraFocusDistanceSource GetFocusDistanceSource() const;
    void SetFocusDistance(double distance);
    double GetFocusDistance() const;
    void SetFocusAngle(double angle);
    double GetFocusAngle() const;

    // Values the camera keeps itself.
    void SetShowInfoOnMoving(bool show) { m_showInfoOnMoving = show; }
    bool GetShowInfoOnMoving() const { return m_showInfoOnMoving; }
    void SetDisplaySafeAreaOnRender(bool show) { m_displaySafeAreaOnRender = show; }
    bool GetDisplaySafeAreaOnRender() const { return m_displaySafeAreaOnRender; }
    void SetShowAudio(bool show) { m_showAudio = show; }
    bool GetShowAudio() const { return m_showAudio; }
    // Clamped to [0, 1] on the way in.
    void SetAudioColor(const ZugeRGBVector& color) { m_audioColor = color; }
    ZugeRGBVector GetAudioColor() const { return m_audioColor; }
    void SetAntialiasingMethod(int method) { m_antialiasingMethod = method; }
    int GetAntialiasingMethod() const { return m_antialiasingMethod; }
    void SetFrameSamplingType(int type) { m_frameSamplingType = type; }
    int GetFrameSamplingType() const { return m_frameSamplingType; }
    void SetUpVector(const ZugeTVector& vector) { m_upVector = vector; }
    ZugeTVector GetUpVector() const { return m_upVector; }
    void SetInterestPosition(const ZugeTVector& position) { m_interestPosition = position; }
    ZugeTVector GetInterestPosition() const { return m_interestPosition; }
    // The getters answer null while a name is empty.
    void SetBackgroundMediaName(const char* name) { m_backgroundMediaName = name ? name : ""; }
    const char* GetBackgroundMediaName() const;
    void SetBackgroundTextureName(const char* name) { m_backgroundTextureName = name ? name : ""; }
    const char* GetBackgroundTextureName() const;

    // Bit 0 "FitImage", bit 1 "Center", bit 2 "KeepRatio", bit 3 "Crop".
    void SetBackgroundPlacementOptions(int options);
    int GetBackgroundPlacementOptions() const;
    // 0 renders depth of field and antialiasing in real time, 1 does not;
    // other values change nothing.
    void SetUseOverSamplingTime(int use);
    int GetUseOverSamplingTime() const;

    // The animatable values. The property values:
    double GetRoll() const;
    double GetTurnTable() const;
    // Take 0's curves where the node's take 0 has them, else the property;
    // the setters write the property, then take 0's curve that exists,
    // whose binding writes the float back.
    double GetDefaultFieldOfView() const;
    void SetDefaultFieldOfView(double value);
    double GetDefaultFieldOfViewX() const;
    void SetDefaultFieldOfViewX(double value);
    double GetDefaultFieldOfViewY() const;
    void SetDefaultFieldOfViewY(double value);
    double GetDefaultOpticalCenterX() const;
    void SetDefaultOpticalCenterX(double value);
    double GetDefaultOpticalCenterY() const;
    void SetDefaultOpticalCenterY(double value);
    double GetDefaultRoll() const;
    void SetDefaultRoll(double value);
    double GetDefaultTurnTable() const;
    void SetDefaultTurnTable(double value);
    // Alpha 1.
    ZugeRGBVector GetDefaultBackgroundColor() const;
    ZugeRGBVector GetBackgroundColor() const;
    void SetBackgroundColor(const ZugeRGBVector& color);

    // The node's local translation; nothing and the zero vector while
    // detached.
    void SetPosition(const ZugeTVector& position);
    ZugeTVector GetPosition() const;

    // Connects the object's holder as a source of the node's holder, once;
    // nothing while detached or for an object without holder.
    void ConnectBackgroundObject(ZuMoxObject* object);
    // The texture as the background object, in place of the one an earlier
    // call connected; nothing while detached.
    void SetBackgroundTexture(ZuMoxObject* texture);

    // Null only when memory ran out at construction.
    ZuMoxCameraProperties* GetProperties() const { return m_holder; }

private:
    using Channel = ZuFCurve* (ZuMoxTakeNode::*)();

    // The holder's animatable property; writes it, then take 0's curve of it.
    ZuProperty* Animated(int which) const;
    void WriteDefault(int which, Channel channel, double value);
    double AnimatedValue(int which) const;
    void SetFilmAspectRatio();

    ZuMoxCameraProperties* m_holder;
    ZugeTVector m_upVector;
    ZugeTVector m_interestPosition;
    ZuString m_backgroundMediaName;
    ZuString m_backgroundTextureName;
    bool m_showInfoOnMoving;
    bool m_displaySafeAreaOnRender;
    bool m_showAudio;
    ZugeRGBVector m_audioColor;
    int m_antialiasingMethod;
    int m_frameSamplingType;
    // The holder of the texture SetBackgroundTexture connected.
    HdlZuObject m_backgroundTexture;
};

// The properties of a camera in the order of its lists and file blocks:
// the first eight animatable ones, the 53 members with the last four
// animatable ones among them, each made by its data-type name.
class ZuMoxCameraProperties : public ZuObject
{
public:
    ZU_CLASS(ZuMoxCameraProperties, ZuObject)

    enum EAnimated : int
    {
        eRoll = 0,
        eFieldOfView = 1,
        eFieldOfViewX = 2,
        eFieldOfViewY = 3,
        eOpticalCenterX = 4,
        eOpticalCenterY = 5,
        eBackgroundColor = 6,
        eTurnTable = 7,
        eMotionBlurIntensity = 8,
        eMagnifierZoom = 9,
        eMagnifierX = 10,
        eMagnifierY = 11,
        eAnimatedCount = 12,
    };

    ZuMoxCameraProperties();

    // A dynamic property of the data type, animatable; null when the data
    // type is unknown or the object model refused it.
    ZuProperty* AddAnimatedProperty(const char* name, const char* dataTypeName);

    // The texts of the enumerations; null for values without one.
    const char* AspectRatioModeText(int value) const;
    const char* ApertureModeText(int value) const;
    const char* FormatText(int value) const;
    const char* ApertureFormatText(int value) const;
    const char* BackgroundDisplayModeText(int value) const;
    const char* BackgroundDistanceModeText(int value) const;
    const char* BackgroundDrawingModeText(int value) const;
    const char* SafeAreaStyleText(int value) const;
    const char* ProjectionTypeText(int value) const;
    const char* FocusDistanceSourceText(int value) const;

    ZuProperty* m_animated[eAnimatedCount];
    ZuPropertyTemplate<bool> m_displayTurnTableIcon;
    ZuPropertyTemplate<bool> m_useMotionBlur;
    ZuPropertyTemplate<bool> m_useRealTimeMotionBlur;
    ZuPropertyTemplate<double> m_focalLength;
    ZuPropertyTemplate<ZuMoxCamera::ECameraAspectRatioMode> m_resolutionMode;
    ZuPropertyTemplate<ZuMoxCamera::ECameraApertureMode> m_apertureMode;
    ZuPropertyTemplate<ZuMoxCamera::ECameraFormat> m_cameraFormat;
    ZuPropertyTemplate<double> m_aspectW;
    ZuPropertyTemplate<double> m_aspectH;
    ZuPropertyTemplate<double> m_pixelAspectRatio;
    ZuPropertyTemplate<bool> m_useFrameColor;
    ZuPropertyTemplate<ZugeRGBVector> m_frameColor;
    ZuPropertyTemplate<bool> m_showName;
    ZuPropertyTemplate<bool> m_showGrid;
    ZuPropertyTemplate<bool> m_showOpticalCenter;
    ZuPropertyTemplate<bool> m_showAzimut;
    ZuPropertyTemplate<bool> m_showTimeCode;
    ZuPropertyTemplate<double> m_nearPlane;
    ZuPropertyTemplate<double> m_farPlane;
    ZuPropertyTemplate<double> m_filmWidth;
    ZuPropertyTemplate<double> m_filmHeight;
    ZuPropertyTemplate<double> m_filmAspectRatio;
    ZuPropertyTemplate<double> m_filmSqueezeRatio;
    ZuPropertyTemplate<ZuMoxCamera::ECameraApertureFormat> m_filmFormatIndex;
    ZuPropertyTemplate<bool> m_viewFrustum;
    ZuPropertyTemplate<bool> m_viewFrustumNearFarPlane;
    ZuPropertyTemplate<ZuMoxCamera::ECameraBackgroundDisplayMode> m_viewFrustumBackPlaneMode;
    ZuPropertyTemplate<double> m_backPlaneDistance;
    ZuPropertyTemplate<ZuMoxCamera::ECameraBackgroundDistanceMode> m_backPlaneDistanceMode;
    ZuPropertyTemplate<bool> m_viewCameraToLookAt;
    ZuPropertyTemplate<bool> m_lockMode;
    ZuPropertyTemplate<bool> m_lockInterestNavigation;
    ZuPropertyTemplate<bool> m_fitImage;
    ZuPropertyTemplate<bool> m_crop;
    ZuPropertyTemplate<bool> m_center;
    ZuPropertyTemplate<bool> m_keepRatio;
    ZuPropertyTemplate<ZuMoxCamera::ECameraBackgroundDrawingMode> m_backgroundMode;
    ZuPropertyTemplate<double> m_backgroundAlphaTreshold;
    ZuPropertyTemplate<bool> m_foregroundTransparent;
    ZuPropertyTemplate<bool> m_displaySafeArea;
    ZuPropertyTemplate<ZuMoxCamera::ECameraSafeAreaStyle> m_safeAreaDisplayStyle;
    ZuPropertyTemplate<double> m_safeAreaAspectRatio;
    ZuPropertyTemplate<bool> m_use2DMagnifierZoom;
    ZuPropertyTemplate<ZuMoxCamera::ECameraProjectionType> m_cameraProjectionType;
    ZuPropertyTemplate<bool> m_useRealTimeDOFAndAA;
    ZuPropertyTemplate<bool> m_useDepthOfField;
    ZuPropertyTemplate<ZuMoxCamera::ECameraFocusDistanceSource> m_focusSource;
    ZuPropertyTemplate<double> m_focusAngle;
    ZuPropertyTemplate<double> m_focusDistance;
    ZuPropertyTemplate<bool> m_useAntialiasing;
    ZuPropertyTemplate<double> m_antialiasingIntensity;
    ZuPropertyTemplate<bool> m_useAccumulationBuffer;
    ZuPropertyTemplate<int> m_frameSamplingCount;
    // The fourth component of "FrameColor", which its value, of three
    // components, leaves alone.
    double m_frameColorAlpha;

protected:
    ~ZuMoxCameraProperties() override = default;
};

} // namespace moxsdk_2005_08_beta1
