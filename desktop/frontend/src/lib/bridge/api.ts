// One typed wrapper per operation, arguments in the operation's order (generated from the C++ registrations).
import { bridge, type CallOptions } from "./bridge";
import { operations } from "./generated";

export const api = operations<CallOptions>(<T>(name: string, args: unknown[], options?: CallOptions) =>
  bridge().call<T>(name, args, options),
);

export type Api = typeof api;
