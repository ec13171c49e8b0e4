// How a concern's part of the store writes: its own members, or a function of them.
export type Setter<M> = (patch: Partial<M> | ((now: M) => M | Partial<M>)) => void;
