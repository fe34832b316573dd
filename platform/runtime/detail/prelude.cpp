#include "platform/runtime/detail/engine.hpp"

namespace runtime::detail {

// Evaluated once before the bundle, as a function of the global object and the native entry points.
// It answers the internal entry points the bridge calls: emit and runApplication.
const char* const kPreludeSource = R"JS((function (global, native) {
'use strict';

function format(value) {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.stack ? value.name + ': ' + value.message + '\n' + value.stack : String(value);
  if (typeof value === 'function') return '[function ' + (value.name || 'anonymous') + ']';
  if (typeof value === 'object' && value !== null) {
    try { return JSON.stringify(value); } catch (e) { return String(value); }
  }
  return String(value);
}
function line(args) { return Array.prototype.map.call(args, format).join(' '); }
global.console = Object.freeze({
  log() { native.log(0, line(arguments)); },
  info() { native.log(0, line(arguments)); },
  debug() { native.log(0, line(arguments)); },
  warn() { native.log(1, line(arguments)); },
  error() { native.log(2, line(arguments)); },
});
global.global = global;

const modules = new Map();
global.NativeModules = new Proxy({}, {
  get(target, name) {
    if (typeof name !== 'string') return undefined;
    if (!modules.has(name)) modules.set(name, native.requireModule(name));
    return modules.get(name);
  },
  has(target, name) { return typeof name === 'string' && native.hasModule(name); },
  ownKeys() { return native.moduleNames(); },
  getOwnPropertyDescriptor(target, name) {
    if (typeof name !== 'string' || !native.hasModule(name)) return undefined;
    return { value: this.get(target, name), enumerable: true, configurable: true };
  },
});

// Listeners by module and event name; each entry is one subscription.
const listeners = new Map();
function keyOf(moduleName, eventName) { return moduleName + '\u0000' + eventName; }

class NativeEventEmitter {
  constructor(nativeModule) {
    if (nativeModule == null || typeof nativeModule.__moduleName !== 'string') {
      throw new TypeError('NativeEventEmitter needs a native module');
    }
    this._module = nativeModule;
  }
  addListener(eventName, handler, context) {
    if (typeof eventName !== 'string') throw new TypeError('NativeEventEmitter.addListener: the event name must be a string');
    if (typeof handler !== 'function') throw new TypeError('NativeEventEmitter.addListener: the handler must be a function');
    const key = keyOf(this._module.__moduleName, eventName);
    let set = listeners.get(key);
    if (!set) { set = new Set(); listeners.set(key, set); }
    const entry = { handler, context };
    set.add(entry);
    const module = this._module;
    if (typeof module.addListener === 'function') module.addListener(eventName);
    let removed = false;
    return {
      remove() {
        if (removed) return;
        removed = true;
        set.delete(entry);
        if (typeof module.removeListeners === 'function') module.removeListeners(1);
      },
    };
  }
  removeAllListeners(eventName) {
    const set = listeners.get(keyOf(this._module.__moduleName, eventName));
    if (!set || set.size === 0) return;
    const count = set.size;
    set.clear();
    if (typeof this._module.removeListeners === 'function') this._module.removeListeners(count);
  }
  listenerCount(eventName) {
    const set = listeners.get(keyOf(this._module.__moduleName, eventName));
    return set ? set.size : 0;
  }
}
global.NativeEventEmitter = NativeEventEmitter;

function emit(moduleName, eventName, body) {
  const set = listeners.get(keyOf(moduleName, eventName));
  if (!set) return;
  for (const entry of Array.from(set)) {
    if (!set.has(entry)) continue;
    try { entry.handler.call(entry.context, body); } catch (error) { native.reportError(error); }
  }
}

let linkingEmitter = null;
global.Linking = Object.freeze({
  addEventListener(type, handler) {
    if (linkingEmitter === null) linkingEmitter = new NativeEventEmitter(global.NativeModules.LinkingManager);
    return linkingEmitter.addListener(type, handler);
  },
  getInitialURL() { return global.NativeModules.LinkingManager.getInitialURL(); },
});

const runnables = new Map();
global.AppRegistry = Object.freeze({
  registerComponent(appKey, componentProvider) {
    if (typeof appKey !== 'string' || appKey === '') throw new TypeError('AppRegistry.registerComponent: the name must be a non-empty string');
    if (typeof componentProvider !== 'function') throw new TypeError('AppRegistry.registerComponent: the component provider must be a function');
    runnables.set(appKey, componentProvider);
    return appKey;
  },
  getAppKeys() { return Array.from(runnables.keys()); },
  runApplication(appKey, appParameters) {
    const provider = runnables.get(appKey);
    if (!provider) {
      throw new Error('AppRegistry.runApplication: no component is registered as "' + appKey + '" (registered: ' +
                      (Array.from(runnables.keys()).join(', ') || 'none') + ')');
    }
    const component = provider();
    if (typeof component === 'function') {
      component(appParameters.initialProps || {}, { rootTag: appParameters.rootTag });
    }
  },
});

global.UIManager = Object.freeze({
  createView(componentName) { return native.createView(componentName); },
  addChild(parentTag, childTag) { native.addChild(parentTag, childTag); },
  removeView(tag) { native.removeView(tag); },
});

return { emit, runApplication: (appKey, appParameters) => global.AppRegistry.runApplication(appKey, appParameters) };
}))JS";

}  // namespace runtime::detail
